#!/usr/bin/env bash
# korvan inside another project: through add_subdirectory and FetchContent
# (x86-64), and add_subdirectory with -m32.  Each user project links the
# consumer with the shared library and with the static archive and compares
# their output with expected.txt.
#   subproject_test.sh SOURCE_DIR CC CXX CMAKE
set -euo pipefail
src=$1 cc=$2 cxx=$3 cmake=$4
here=$src/tests/install
work=$(mktemp -d "${TMPDIR:-/tmp}/korvan-subproject.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
quiet() {
  "$@" >"$work/step.log" 2>&1 || { cat "$work/step.log"; fail "$*"; }
}
jobs=${JOBS:-4}
for way in add_subdirectory:64 FetchContent:64 add_subdirectory:32; do
  via=${way%:*} bits=${way#*:} tree=$work/${way/:/_}
  flags=""; [ "$bits" = 32 ] && flags=-m32
  quiet env CC="$cc" CXX="$cxx" CFLAGS="$flags" CXXFLAGS="$flags" \
    "$cmake" -S "$here/subproject" -B "$tree" -DKORVAN_SOURCE_DIR="$src" -DKORVAN_VIA="$via"
  quiet "$cmake" --build "$tree" -j "$jobs"
  expected=$(sed "s/@BITS@/$bits/" "$here/expected.txt")
  for user in shared_user static_user; do
    out=$("$tree/$user") || fail "$via, $bits-bit: $user failed"
    [ "$out" = "$expected" ] || fail "$via, $bits-bit: $user printed:
$out"
  done
  readelf -d "$tree/static_user" | grep -q 'NEEDED.*libkorvan' && fail "$via: static_user needs a libkorvan"
  "$tree/hpp_user" 3 1 | grep -qE '^rolls: [1-6] [1-6] [1-6]$' || fail "$via, $bits-bit: hpp_user"
  echo "$via ($bits-bit): korvan::korvan$bits and korvan::korvan${bits}_static, no tests or tools"
done
