# A check, run when the including project's top directory is done, that no
# target links korvan's library of the other width: the linker would only
# say "skipping incompatible libkorvan32.so" and then fail to find it.
# Included by korvanConfig.cmake and, for a subproject, by korvan's own
# CMakeLists.txt.
#   korvan_check_width_later(BITS)   BITS: the project's pointer width, 32 or 64

function(_korvan_check_width dir bits other)
  get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(links ${target} LINK_LIBRARIES)
    get_target_property(interface_links ${target} INTERFACE_LINK_LIBRARIES)
    if("${links};${interface_links}" MATCHES "korvan::korvan${other}(_static)?(;|>|$)")
      message(FATAL_ERROR
        "${target} links korvan::korvan${other}${CMAKE_MATCH_1}, the ${other}-bit library, but this "
        "project builds ${bits}-bit programs (CMAKE_SIZEOF_VOID_P is ${CMAKE_SIZEOF_VOID_P}): link "
        "korvan::korvan (or korvan::korvan${bits}), or build the project for ${other} bits "
        "(CFLAGS=-m32 CXXFLAGS=-m32 for korvan32).")
    endif()
  endforeach()
  get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    _korvan_check_width("${subdir}" ${bits} ${other})
  endforeach()
endfunction()

function(korvan_check_width_later bits)
  get_property(checking GLOBAL PROPERTY KORVAN_WIDTH_CHECK)
  if(checking)
    return()
  endif()
  set_property(GLOBAL PROPERTY KORVAN_WIDTH_CHECK ON)
  if(bits EQUAL 64)
    set(other 32)
  else()
    set(other 64)
  endif()
  # A deferred call's arguments are evaluated when it runs: give it values.
  cmake_language(EVAL CODE "cmake_language(DEFER DIRECTORY [[${CMAKE_SOURCE_DIR}]]
    CALL _korvan_check_width [[${CMAKE_SOURCE_DIR}]] ${bits} ${other})")
endfunction()
