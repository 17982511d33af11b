#!/usr/bin/env bash
# The public header compiles on its own, twice in one unit, as C99 and C11
# and as C++11 and C++20, and korvan.hpp as C++17 and C++20, with every
# warning an error.
#   check_header.sh INCLUDE_DIR CC CXX [EXTRA_FLAG...]   (e.g. -m32)
set -euo pipefail
include=$1 cc=$2 cxx=$3
shift 3
work=$(mktemp -d "${TMPDIR:-/tmp}/korvan-header.XXXXXX")
trap 'rm -rf "$work"' EXIT
printf '#include <korvan.h>\n#include <korvan.h>\n' >"$work/unit.c"
cp "$work/unit.c" "$work/unit.cpp"
warn=(-Wall -Wextra -pedantic -Werror -Wundef -Wshadow)
status=0
check() {
  if "$@" -I"$include" -c -o "$work/unit.o" >"$work/log" 2>&1; then
    echo "ok    $std $extra"
  else
    echo "FAIL  $*"; cat "$work/log"; status=1
  fi
}
extra="$*"
for std in c99 c11; do
  check "$cc" -std=$std "${warn[@]}" -Wstrict-prototypes -Wmissing-prototypes "$@" "$work/unit.c"
done
for std in c++11 c++20; do
  check "$cxx" -std=$std "${warn[@]}" -Wold-style-cast -Wzero-as-null-pointer-constant \
    "$@" "$work/unit.cpp"
done
# korvan.hpp, twice in one unit, as the C++ standards it supports.
printf '#include <korvan.hpp>\n#include <korvan.hpp>\n' >"$work/unit_hpp.cpp"
for std in c++17 c++20; do
  check "$cxx" -std=$std "${warn[@]}" -Wold-style-cast -Wzero-as-null-pointer-constant -Wconversion \
    -Wsign-conversion "$@" "$work/unit_hpp.cpp"
done
exit $status
