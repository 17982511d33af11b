# make package: one Debian package of both builds, written by CPack from two
# trees configured for /usr (the Makefile's package target):
#
#   /usr/lib/x86_64-linux-gnu/libkorvan64.so*, libkorvan64.a, pkgconfig/korvan64.pc
#   /usr/lib/i386-linux-gnu/libkorvan32.so*, libkorvan32.a
#   /usr/share/pkgconfig/korvan32.pc
#   /usr/include/korvan.h, korvan.hpp
#   /usr/share/cmake/korvan/, /usr/bin/korvan-info, korvan-info32
#   /usr/share/doc/korvan/LICENSE, CHANGELOG.md, /usr/share/korvan/korvan.supp
#
# This tree (the 64-bit one) drives CPack; KORVAN_PACKAGE_BUILD32_DIR names
# the 32-bit tree whose install goes into the same package.  One package
# holds the run-time libraries and what building against them needs: korvan
# is small, and its two builds are one deliverable.

set(KORVAN_PACKAGE_BUILD32_DIR "" CACHE PATH "The 32-bit build tree that make package puts beside this one")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME korvan)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "the korvan authors")
set(CPACK_PACKAGE_CONTACT "the korvan authors" CACHE STRING "The package's Maintainer field")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "processor-tuned string, processor-query, division and random-number routines for x86")
set(CPACK_PACKAGE_DESCRIPTION
  "korvan64 (x86-64) and korvan32 (32-bit x86) export 38 plain C functions: string
functions with variants chosen on their first call by what the processor
offers, processor identification, division by an invariant divisor, rounding,
the MT19937, Mother and SFMT generators and physical seeds.  The libraries
link against nothing.  With static archives, C and C++ headers, pkg-config
files, a CMake package and korvan-info.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
set(CPACK_DEBIAN_PACKAGE_SECTION libdevel)
# The libraries need nothing; korvan-info needs the C and C++ run-time
# libraries, korvan-info32 and 32-bit programs their 32-bit forms.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6, libgcc-s1")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "lib32stdc++6")
# A shlibs file naming both SONAMEs (a program built against this version
# runs with any later 1.x), and the trigger that has ldconfig
# cache the libraries once dpkg has unpacked them (as dh_makeshlibs writes).
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/cmake/debian/triggers)

# Installed with DESTDIR into CPack's stage, so that the .pc files and the
# CMake package name /usr and not the stage.
set(CPACK_SET_DESTDIR ON)
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_INSTALL_CMAKE_PROJECTS "${PROJECT_BINARY_DIR};korvan;ALL;/")
if(KORVAN_PACKAGE_BUILD32_DIR)
  list(APPEND CPACK_INSTALL_CMAKE_PROJECTS "${KORVAN_PACKAGE_BUILD32_DIR};korvan;ALL;/")
endif()
include(CPack)
