#!/usr/bin/env bash
# The Windows zip as an MSVC user takes it: its files; unpacked, its headers and
# korvanNN.lib given to clang-cl and lld-link (/nodefaultlib, so the
# program links nothing but korvan's import library), the DLL put beside
# the program, which runs under Wine; for x64 and x86.  Skipped (77) where
# clang-cl, lld-link or the zip is missing.
#   msvc_test.sh ZIP WINE_WRAPPER WINE_PREFIX
set -euo pipefail
zip=$1 wine=$2 prefix=$3
here=$(cd "$(dirname "$0")" && pwd)
fail() { echo "FAIL: $*"; exit 1; }
clang_cl=$(command -v clang-cl || command -v clang-cl-14 || true)
lld_link=$(command -v lld-link || command -v lld-link-14 || true)
[ -n "$clang_cl" ] && [ -n "$lld_link" ] || { echo "SKIP: no clang-cl or lld-link (Debian packages clang, lld)"; exit 77; }
[ -f "$zip" ] || { echo "SKIP: $zip not made (make windows-package)"; exit 77; }
work=$(mktemp -d "${TMPDIR:-/tmp}/korvan-msvc.XXXXXX")
trap 'rm -rf "$work"' EXIT
unzip -q "$zip" -d "$work"
top=$(echo "$work"/korvan-*-windows)
got=$(cd "$top" && find . -type f | sed 's|^\./||' | sort | tr '\n' ' ')
want="CHANGELOG.md LICENSE README.txt include/korvan.h include/korvan.hpp x64/korvan-info.exe x64/korvan64.def \
x64/korvan64.dll x64/korvan64.dll.a x64/korvan64.lib x86/korvan-info32.exe x86/korvan32.def x86/korvan32.dll \
x86/korvan32.dll.a x86/korvan32.lib "
[ "$got" = "$want" ] || fail "the zip holds: $got"
cmp -s "$top/LICENSE" "$here/../../LICENSE" || fail "the zip's LICENSE is not LICENSE"

# Relative paths only: both tools take an argument that starts with / for
# an option.
cp "$here/msvc_user.c" "$work/"
top=$(basename "$top")
cd "$work"
for want in x64:64:x86_64-pc-windows-msvc:x64 x86:32:i686-pc-windows-msvc:x86; do
  IFS=: read -r dir bits target machine <<<"$want"
  out=$top/$dir/msvc_user.exe
  "$clang_cl" --target="$target" /nologo /O2 /GS- /W4 /WX /I"$top/include" /c /Fo"msvc_user$bits.obj" \
    -- msvc_user.c >log 2>&1 || { cat log; fail "clang-cl for $dir"; }
  "$lld_link" /nologo /nodefaultlib /entry:mainCRTStartup /subsystem:console /machine:"$machine" \
    "msvc_user$bits.obj" "$top/$dir/korvan$bits.lib" /out:"$out" >log 2>&1 ||
    { cat log; fail "lld-link against $dir/korvan$bits.lib"; }
  imports=$(llvm-objdump -p "$out" 2>/dev/null | sed -n 's/.*DLL Name: //p' | sort -u | tr '\n' ' ')
  [ "$imports" = "korvan$bits.dll " ] || fail "$dir/msvc_user.exe imports: $imports"
  status=0
  (cd "$top/$dir" && "$wine" "$prefix" msvc_user.exe) || status=$?
  [ "$status" = 0 ] || fail "$dir: the MSVC-built program failed check $status"
  echo "$dir: clang-cl + lld-link /nodefaultlib against korvan$bits.lib, imports only korvan$bits.dll, runs under Wine"
done
