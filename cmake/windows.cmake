# korvan64.dll / korvan32.dll, from the same objects as the Linux shared
# objects.  Included by the top-level CMakeLists.txt in a tree configured
# with cmake/x86_64-w64-mingw32.cmake or cmake/i686-w64-mingw32.cmake.
#
#   korvanNN.dll      DllMain is the entry point, with no C runtime start-up
#                     behind it; it imports nothing and has no TLS directory
#   korvanNN.dll.a    the import library for MinGW (-lkorvanNN)
#   korvanNN.lib      the import library for MSVC's link (and lld-link), made
#                     from the .def by llvm-dlltool
#   korvanNN.def      the exports, undecorated, from the list of exports
#
# The executables go beside the DLL, where the Windows loader looks first.

set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

# The .def lists the exports of cmake/exports.cmake, one a line.
list(JOIN KORVAN_EXPORTS "\n    " _korvan_exports)
set(KORVAN_DEF ${CMAKE_BINARY_DIR}/${KORVAN_LIB}.def)
file(CONFIGURE OUTPUT ${KORVAN_DEF} CONTENT "LIBRARY ${KORVAN_LIB}.dll\nEXPORTS\n    ${_korvan_exports}\n")

# The loader calls DllMain directly: in 32-bit it is stdcall, _DllMain@12.
if(KORVAN_BITS EQUAL 32)
  set(_korvan_entry _DllMain@12)
else()
  set(_korvan_entry DllMain)
endif()

add_library(${KORVAN_LIB} SHARED $<TARGET_OBJECTS:korvan_objects> dispatch/freestanding.cpp ${KORVAN_DEF})
target_compile_options(${KORVAN_LIB} PRIVATE ${KORVAN_CODE_FLAGS})
# x86-64 MinGW reaches extern data through a pointer of its own (.refptr),
# in case it is imported from another DLL; this one imports nothing, so its
# data is reached directly and a dispatched export stays one indirect jump.
if(KORVAN_BITS EQUAL 64)
  target_compile_options(korvan_objects PRIVATE -mcmodel=small)
  target_compile_options(${KORVAN_LIB} PRIVATE -mcmodel=small)
endif()
target_include_directories(${KORVAN_LIB} PUBLIC $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include>)
target_link_options(${KORVAN_LIB} PRIVATE
  -nostdlib -Wl,--entry,${_korvan_entry} -Wl,--gc-sections -Wl,--no-insert-timestamp)
set_target_properties(${KORVAN_LIB} PROPERTIES
  PREFIX "" IMPORT_PREFIX "" RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}
  ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR} LINK_DEPENDS ${KORVAN_DEF})

# MSVC's import library.  korvan32's functions are cdecl, which MSVC's
# compiler names with a leading underscore (_Kx_strcmp); llvm-dlltool adds
# it for the i386 machine and imports by the undecorated name.
find_program(KORVAN_DLLTOOL NAMES llvm-dlltool llvm-dlltool-14 llvm-dlltool-15 llvm-dlltool-16)
set(KORVAN_MSVC_LIB ${CMAKE_BINARY_DIR}/${KORVAN_LIB}.lib)
if(KORVAN_DLLTOOL)
  if(KORVAN_BITS EQUAL 32)
    set(_korvan_machine i386)
  else()
    set(_korvan_machine i386:x86-64)
  endif()
  add_custom_command(OUTPUT ${KORVAN_MSVC_LIB}
    COMMAND ${KORVAN_DLLTOOL} -m ${_korvan_machine} -d ${KORVAN_DEF} -l ${KORVAN_MSVC_LIB}
    DEPENDS ${KORVAN_DEF}
    COMMENT "Writing ${KORVAN_LIB}.lib, the import library for MSVC" VERBATIM)
  add_custom_target(${KORVAN_LIB}_msvc_lib ALL DEPENDS ${KORVAN_MSVC_LIB})
  add_dependencies(${KORVAN_LIB} ${KORVAN_LIB}_msvc_lib)
else()
  message(WARNING "llvm-dlltool not found (Debian package llvm): ${KORVAN_LIB}.lib, the import library "
                  "for MSVC, is not made")
  set(KORVAN_MSVC_LIB "")
endif()

# Test programs run under Wine, in a prefix kept in the build tree (about
# 1.3 GB on its first use; the Makefile gives both Windows trees one).
set(KORVAN_WINEPREFIX ${CMAKE_BINARY_DIR}/wine CACHE PATH "The Wine prefix the tests run in")
set(CMAKE_CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/tests/windows/wine.sh ${KORVAN_WINEPREFIX})

# The test programs carry their C++ runtime and winpthreads inside, so that
# Wine needs no MinGW DLL beside them.
string(APPEND CMAKE_EXE_LINKER_FLAGS " -static")
# For the tests that include <windows.h>: std::min and std::max stay usable.
add_compile_definitions(NOMINMAX WIN32_LEAN_AND_MEAN)
