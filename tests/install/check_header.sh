#!/usr/bin/env bash
# The public header compiles on its own, twice in one unit, as C99 and C11
# and as C++11 and C++20, and korvan.hpp as C++17 and C++20, with every
# warning an error.  korvan.hpp under C++14 stops with one error that says
# it needs C++17; a generator constructed with a seed, the trap of handles
# that share one engine, draws a warning that says so.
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
# Before C++17: the one error, no cascade after it.
printf '#include <korvan.hpp>\nint main() { return korvan::compare("a", "b"); }\n' >"$work/old.cpp"
if "$cxx" -std=c++14 "$@" -I"$include" -c -o "$work/old.o" "$work/old.cpp" >"$work/log" 2>&1; then
  echo "FAIL  korvan.hpp compiles as C++14"; status=1
elif [ "$(grep -c 'error' "$work/log")" -le 3 ] && grep -q 'korvan.hpp needs C++17' "$work/log"; then
  echo "ok    c++14 refused: $(grep -o 'korvan.hpp needs C++17[^"]*' "$work/log" | head -1)"
else
  echo "FAIL  korvan.hpp under C++14 said:"; cat "$work/log"; status=1
fi
# korvan::mersenne a(1), b(2): one engine, and the compiler says so.
printf '#include <korvan.hpp>\nint main() { korvan::mersenne a(1), b(2); return int(a() - b()); }\n' >"$work/two.cpp"
"$cxx" -std=c++17 "$@" -I"$include" -c -o "$work/two.o" "$work/two.cpp" >"$work/log" 2>&1 || true
if grep -q "deprecated.*two handles are never two engines.*korvan::mersenne::reseed(seed)" "$work/log"; then
  echo "ok    korvan::mersenne a(1), b(2) warns: one process-wide engine"
else
  echo "FAIL  korvan::mersenne a(1), b(2) drew no warning about the shared engine:"; cat "$work/log"; status=1
fi
exit $status
