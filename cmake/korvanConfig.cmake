# The korvan package: one for both builds, whichever of them were installed
# into this prefix.
#
#   find_package(korvan 1.0 REQUIRED)
#   target_link_libraries(app PRIVATE korvan::korvan64)   # or korvan::korvan32
#
# A project built for either processor can name the one that fits:
#   math(EXPR bits "${CMAKE_SIZEOF_VOID_P} * 8")
#   target_link_libraries(app PRIVATE korvan::korvan${bits})
#
# Imported targets:
#   korvan::korvan64         libkorvan64.so, for x86-64 programs
#   korvan::korvan32         libkorvan32.so, for 32-bit x86 programs (-m32)
#   korvan::korvan64_static  libkorvan64.a, the same code linked into the program
#   korvan::korvan32_static  libkorvan32.a
# Components korvan64 and korvan32 name the builds a consumer needs:
#   find_package(korvan 1.0 REQUIRED COMPONENTS korvan32)

foreach(_korvan_build IN ITEMS korvan64 korvan32)
  if(EXISTS "${CMAKE_CURRENT_LIST_DIR}/${_korvan_build}Targets.cmake")
    include("${CMAKE_CURRENT_LIST_DIR}/${_korvan_build}Targets.cmake")
    set(korvan_${_korvan_build}_FOUND TRUE)
  else()
    set(korvan_${_korvan_build}_FOUND FALSE)
  endif()
endforeach()

foreach(_korvan_component IN LISTS korvan_FIND_COMPONENTS)
  if(NOT korvan_${_korvan_component}_FOUND AND korvan_FIND_REQUIRED_${_korvan_component})
    set(korvan_FOUND FALSE)
    string(APPEND korvan_NOT_FOUND_MESSAGE
      "component ${_korvan_component} is not installed in this prefix "
      "(the components are korvan64 and korvan32). ")
  endif()
endforeach()
unset(_korvan_build)
unset(_korvan_component)
