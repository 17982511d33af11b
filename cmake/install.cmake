# What `cmake --install` puts below the prefix, for this tree's build
# (korvan64 or korvan32).  Both trees install into one prefix:
#
#   include/korvan.h, include/korvan.hpp   the headers, shared by both builds
#   lib/libkorvan64.so.1.1.0               the library, its SONAME link
#   lib/libkorvan64.so.1, lib/libkorvan64.so   and its development link
#   lib/libkorvan64.a                      the static archive
#   lib/pkgconfig/korvan64.pc
#   lib32/libkorvan32.so.1.1.0 ...         the same for the 32-bit build
#   share/pkgconfig/korvan32.pc            (see KORVAN_INSTALL_PKGCONFIGDIR)
#   bin/korvan-info, bin/korvan-info32     what each build sees on this processor
#   share/cmake/korvan/                    one CMake package for both builds
#   share/doc/korvan/LICENSE, CHANGELOG.md
#   share/man/man1/korvan-info.1, korvan-info32.1, share/man/man3/korvan.3
#
# The CMake package lives below share/ because it is not of one architecture:
# korvanConfig.cmake includes whichever of korvan64Targets.cmake and
# korvan32Targets.cmake the two trees installed beside it.

set(KORVAN_INSTALL_CMAKEDIR ${CMAKE_INSTALL_DATADIR}/cmake/korvan
    CACHE PATH "Where the CMake package goes, below the prefix")

install(FILES ${PROJECT_SOURCE_DIR}/include/korvan.h ${PROJECT_SOURCE_DIR}/include/korvan.hpp
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/CHANGELOG.md
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# For users' own valgrind runs, which need no suppression: the file says
# why, and keeps command lines that name it working.
if(NOT WIN32)
  install(FILES ${PROJECT_SOURCE_DIR}/cmake/korvan.supp DESTINATION ${CMAKE_INSTALL_DATADIR}/korvan)
endif()

# The manual pages: korvan(3) from both trees, as the headers; each tree's
# korvan-info its page, korvan-info32(1) the 64-bit one's by a .so request.
if(NOT WIN32)
  install(FILES ${PROJECT_SOURCE_DIR}/docs/man/korvan.3 DESTINATION ${CMAKE_INSTALL_MANDIR}/man3)
  if(KORVAN_BITS EQUAL 32)
    file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/korvan-info32.1 CONTENT ".so man1/korvan-info.1\n")
    install(FILES ${PROJECT_BINARY_DIR}/korvan-info32.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  else()
    install(FILES ${PROJECT_SOURCE_DIR}/docs/man/korvan-info.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endif()
endif()

set(_korvan_install_targets ${KORVAN_LIB})
if(TARGET ${KORVAN_LIB}_static)
  list(APPEND _korvan_install_targets ${KORVAN_LIB}_static)
endif()
# A DLL is a runtime file (bin/), its import library an archive (lib/).
install(TARGETS ${_korvan_install_targets} EXPORT ${KORVAN_LIB}Targets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
if(WIN32)
  # The export list and MSVC's import library beside MinGW's.
  install(FILES ${KORVAN_DEF} ${KORVAN_MSVC_LIB} DESTINATION ${CMAKE_INSTALL_LIBDIR})
endif()

# korvan-info links the library's code statically, so it needs no library
# path; the 32-bit one takes a name of its own to sit beside the other.
if(KORVAN_BITS EQUAL 32)
  set(KORVAN_INFO_NAME korvan-info32)
  set(KORVAN_ARCH_TEXT "32-bit x86")
else()
  set(KORVAN_INFO_NAME korvan-info)
  set(KORVAN_ARCH_TEXT "x86-64")
endif()
if(TARGET korvan-info)
  install(PROGRAMS $<TARGET_FILE:korvan-info> DESTINATION ${CMAKE_INSTALL_BINDIR}
          RENAME ${KORVAN_INFO_NAME}${CMAKE_EXECUTABLE_SUFFIX})
endif()

install(EXPORT ${KORVAN_LIB}Targets NAMESPACE korvan::
        DESTINATION ${KORVAN_INSTALL_CMAKEDIR})

include(CMakePackageConfigHelpers)
# Architecture-independent: a 32-bit consumer finds the same package as a
# 64-bit one and picks its target.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/korvanConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion ARCH_INDEPENDENT)
install(FILES ${PROJECT_SOURCE_DIR}/cmake/korvanConfig.cmake ${PROJECT_SOURCE_DIR}/cmake/korvanWidthCheck.cmake
              ${PROJECT_BINARY_DIR}/korvanConfigVersion.cmake
        DESTINATION ${KORVAN_INSTALL_CMAKEDIR})

# pkg-config searches lib/pkgconfig and share/pkgconfig below its prefixes
# (with lib/<multiarch>/pkgconfig for its own architecture only): korvan64.pc
# goes with its library, korvan32.pc to share/pkgconfig, which pkg-config
# searches whatever the architecture (lib32/pkgconfig is searched by none).  Its name alone says the
# architecture, and its libdir names the library's directory.
# The directory follows CMAKE_INSTALL_LIBDIR whenever that changes, unless
# KORVAN_INSTALL_PKGCONFIGDIR names one.
# (A tree configured when the directory was cached as a default holds it
# under the old help text; that value was never the user's choice.)
get_property(_korvan_pc_help CACHE KORVAN_INSTALL_PKGCONFIGDIR PROPERTY HELPSTRING)
if(_korvan_pc_help MATCHES "goes, below the prefix$")
  unset(KORVAN_INSTALL_PKGCONFIGDIR CACHE)
endif()
set(KORVAN_INSTALL_PKGCONFIGDIR "" CACHE STRING
    "Where ${KORVAN_LIB}.pc goes, below the prefix (empty: beside the 64-bit library, share/pkgconfig for korvan32)")
if(KORVAN_INSTALL_PKGCONFIGDIR)
  set(_korvan_pc_dir ${KORVAN_INSTALL_PKGCONFIGDIR})
elseif(KORVAN_BITS EQUAL 32)
  set(_korvan_pc_dir ${CMAKE_INSTALL_DATADIR}/pkgconfig)
else()
  set(_korvan_pc_dir ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endif()
# Read by the install test.
set(KORVAN_PKGCONFIG_DIR ${_korvan_pc_dir} CACHE INTERNAL "Where ${KORVAN_LIB}.pc goes, below the prefix")

# The pkg-config file is written at install time, so that it names the prefix
# given then (`cmake --install --prefix`, `make install PREFIX=`), not the one
# the tree was configured with.  DESTDIR stages it without changing its text.
install(CODE "
  set(KORVAN_PC_NAME ${KORVAN_LIB})
  set(KORVAN_PC_ARCH [[${KORVAN_ARCH_TEXT}]])
  set(KORVAN_PC_VERSION ${PROJECT_VERSION})
  set(KORVAN_PC_LIBDIR [[${CMAKE_INSTALL_LIBDIR}]])
  set(KORVAN_PC_INCLUDEDIR [[${CMAKE_INSTALL_INCLUDEDIR}]])
  set(KORVAN_PC_DIR [[${_korvan_pc_dir}]])
  include([[${PROJECT_SOURCE_DIR}/cmake/write_pc.cmake]])
")
