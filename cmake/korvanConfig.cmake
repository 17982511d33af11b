# The korvan package: one for both builds, whichever of them were installed
# into this prefix.
#
#   find_package(korvan 1.1 REQUIRED)
#   target_link_libraries(app PRIVATE korvan::korvan)   # korvan64 or korvan32, by the program's width
#
# Imported targets:
#   korvan::korvan           korvan::korvan64 in a project that builds 64-bit
#                            programs, korvan::korvan32 in one that builds
#                            32-bit programs (CMAKE_SIZEOF_VOID_P)
#   korvan::korvan_static    the same for the static archives
#   korvan::cxx              korvan::korvan for korvan.hpp's users: it adds
#                            the C++17 the header needs (cxx_std_17)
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

# The width-neutral targets, and a check that no target of this project
# links the library of the other width: the linker would only say "skipping
# incompatible libkorvan32.so" and then fail to find it.
if(CMAKE_SIZEOF_VOID_P)
  math(EXPR _korvan_bits "${CMAKE_SIZEOF_VOID_P} * 8")
  if(_korvan_bits EQUAL 64)
    set(_korvan_other 32)
  else()
    set(_korvan_other 64)
  endif()
  if(TARGET korvan::korvan${_korvan_bits} AND NOT TARGET korvan::korvan)
    add_library(korvan::korvan INTERFACE IMPORTED)
    set_target_properties(korvan::korvan PROPERTIES INTERFACE_LINK_LIBRARIES korvan::korvan${_korvan_bits})
    add_library(korvan::korvan_static INTERFACE IMPORTED)
    set_target_properties(korvan::korvan_static PROPERTIES
      INTERFACE_LINK_LIBRARIES korvan::korvan${_korvan_bits}_static)
    add_library(korvan::cxx INTERFACE IMPORTED)
    set_target_properties(korvan::cxx PROPERTIES
      INTERFACE_LINK_LIBRARIES korvan::korvan${_korvan_bits} INTERFACE_COMPILE_FEATURES cxx_std_17)
  elseif(NOT TARGET korvan::korvan${_korvan_bits})
    set(korvan_FOUND FALSE)
    string(APPEND korvan_NOT_FOUND_MESSAGE
      "this project builds ${_korvan_bits}-bit programs, and korvan${_korvan_bits} is not installed "
      "in this prefix (only korvan${_korvan_other}). ")
  endif()

  include("${CMAKE_CURRENT_LIST_DIR}/korvanWidthCheck.cmake")
  korvan_check_width_later(${_korvan_bits})
endif()
unset(_korvan_build)
unset(_korvan_component)
unset(_korvan_bits)
unset(_korvan_other)
