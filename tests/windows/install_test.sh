#!/usr/bin/env bash
# cmake --install of a Windows tree, as after make windows, into a scratch
# prefix: exactly the promised files, and MinGW programs built against the
# installed copy (one with -static) that run under Wine beside the DLL.
#   install_test.sh TREE BITS CC CMAKE WINE_WRAPPER WINE_PREFIX SOURCE_DIR
set -euo pipefail
tree=$1 bits=$2 cc=$3 cmake=$4 wine=$5 wineprefix=$6 src=$7
fail() { echo "FAIL: $*"; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/korvan-wininstall.XXXXXX")
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
"$cmake" --install "$tree" --prefix "$prefix" >"$work/log" 2>&1 || { cat "$work/log"; fail "cmake --install $tree"; }
lib=lib; info=korvan-info; [ "$bits" = 32 ] && lib=lib32 info=korvan-info32
pc=$lib/pkgconfig/korvan$bits.pc; [ "$bits" = 32 ] && pc=share/pkgconfig/korvan32.pc
want=$(printf '%s\n' bin/korvan$bits.dll bin/$info.exe include/korvan.h include/korvan.hpp \
  $lib/korvan$bits.dll.a $lib/korvan$bits.lib $lib/korvan$bits.def "$pc" \
  share/cmake/korvan/korvanConfig.cmake share/cmake/korvan/korvanConfigVersion.cmake \
  share/cmake/korvan/korvanWidthCheck.cmake share/cmake/korvan/korvan${bits}Targets.cmake \
  share/cmake/korvan/korvan${bits}Targets-release.cmake \
  share/doc/korvan/LICENSE share/doc/korvan/CHANGELOG.md | sort)
got=$(cd "$prefix" && find . -type f | sed 's|^\./||' | sort)
[ "$got" = "$want" ] || fail "installed files differ from the promised ones:
$(diff <(echo "$want") <(echo "$got") || true)"
"$cc" -std=c99 -Wall -Werror -I"$prefix/include" "$src/tests/c_consumer.c" -L"$prefix/$lib" -lkorvan$bits \
  -o "$prefix/bin/c_consumer.exe" >"$work/log" 2>&1 || { cat "$work/log"; fail "MinGW program against the install"; }
out=$("$wine" "$wineprefix" "$prefix/bin/c_consumer.exe") || fail "the installed program failed: $out"
# -static links the C runtime statically; korvan still comes from its DLL.
"$cc" -static -std=c99 -I"$prefix/include" "$src/tests/c_consumer.c" -L"$prefix/$lib" -lkorvan$bits \
  -o "$prefix/bin/c_static.exe" >"$work/log" 2>&1 || { cat "$work/log"; fail "MinGW -static -lkorvan$bits"; }
"$wine" "$wineprefix" "$prefix/bin/c_static.exe" >/dev/null || fail "the -static program failed"
echo "cmake --install: $(echo "$got" | wc -l) files; MinGW programs against them run (also -static): $out"
