#!/usr/bin/env bash
# The trees as make configures them, in a scratch directory: neither a
# first configure nor a later one prints a CMake warning; LIBDIR64 and LIBDIR32 set each tree's
# library directory, and the pkg-config file's directory follows it when it
# changes; CMAKE_INSTALL_LIBDIR in CMAKE_FLAGS, which would give both trees
# one directory, is refused with the way to say it instead; make lib64
# builds korvan64 where the compiler has no 32-bit support.
#   configure_test.sh SOURCE_DIR MAKE
set -euo pipefail
src=$1 make=$2
fail() { echo "FAIL: $*"; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/korvan-configure.XXXXXX")
trap 'rm -rf "$work"' EXIT
cache() { sed -n "s/^$2:[A-Z]*=//p" "$work/b/$1/CMakeCache.txt"; }
configure() { "$make" -s -C "$src" configure BUILD="$work/b" CMAKE_FLAGS= "$@" >"$work/out" 2>&1; }

configure || fail "make configure: $(cat "$work/out")"
grep -q "CMake Warning\|CMake Deprecation" "$work/out" && fail "a first make configure warns:
$(cat "$work/out")"
for want in 64:lib:lib/pkgconfig 32:lib32:share/pkgconfig; do
  IFS=: read -r bits libdir pcdir <<<"$want"
  [ "$(cache "$bits" CMAKE_INSTALL_LIBDIR)" = "$libdir" ] || fail "$bits-bit libdir $(cache "$bits" CMAKE_INSTALL_LIBDIR)"
  [ "$(cache "$bits" KORVAN_PKGCONFIG_DIR)" = "$pcdir" ] || fail "$bits-bit .pc in $(cache "$bits" KORVAN_PKGCONFIG_DIR)"
done

configure LIBDIR64=lib64 LIBDIR32=lib || fail "make configure LIBDIR64=lib64 LIBDIR32=lib: $(cat "$work/out")"
grep -q "CMake Warning\|CMake Deprecation" "$work/out" && fail "configuring the trees again warns:
$(cat "$work/out")"
for want in 64:lib64:lib64/pkgconfig:libkorvan64 32:lib:share/pkgconfig:libkorvan32; do
  IFS=: read -r bits libdir pcdir lib <<<"$want"
  [ "$(cache "$bits" CMAKE_INSTALL_LIBDIR)" = "$libdir" ] || fail "LIBDIR$bits=$libdir gave $(cache "$bits" CMAKE_INSTALL_LIBDIR)"
  [ "$(cache "$bits" KORVAN_PKGCONFIG_DIR)" = "$pcdir" ] ||
    fail "with LIBDIR$bits=$libdir the .pc goes to $(cache "$bits" KORVAN_PKGCONFIG_DIR), not $pcdir"
  grep -q "/$libdir\" TYPE SHARED_LIBRARY.*$lib" "$work/b/$bits/cmake_install.cmake" ||
    fail "the $bits-bit tree does not install $lib in $libdir"
done

status=0
configure CMAKE_FLAGS=-DCMAKE_INSTALL_LIBDIR=lib64 || status=$?
[ "$status" != 0 ] && grep -q "LIBDIR64=... LIBDIR32=..." "$work/out" ||
  fail "CMAKE_INSTALL_LIBDIR in CMAKE_FLAGS was not refused: $(cat "$work/out")"
echo "make configure: no warnings; LIBDIR64, LIBDIR32 per tree, the .pc following; CMAKE_FLAGS' libdir refused"

# make lib64 on a machine whose compiler cannot build 32-bit programs.
mkdir "$work/bin"
for compiler in g++ c++ gcc cc; do
  real=$(command -v "$compiler")
  printf '#!/bin/sh\nfor a; do [ "$a" = -m32 ] && { echo "no 32-bit support" >&2; exit 1; }; done\nexec %s "$@"\n' \
    "$real" >"$work/bin/$compiler"
  chmod +x "$work/bin/$compiler"
done
PATH=$work/bin:$PATH "$make" -s -C "$src" lib64 BUILD="$work/l" CMAKE_FLAGS= JOBS="${JOBS:-2}" >"$work/out" 2>&1 ||
  fail "make lib64 without 32-bit support: $(tail -20 "$work/out")"
grep -q "^library *korvan64$" "$work/out" || fail "make lib64 did not run korvan-info: $(tail "$work/out")"
for f in libkorvan64.so libkorvan64.a; do [ -e "$work/l/64/$f" ] || fail "make lib64 made no $f"; done
[ -e "$work/l/32" ] && fail "make lib64 configured a 32-bit tree"
echo "make lib64: korvan64 and korvan-info without 32-bit support"
