#!/usr/bin/env bash
# Writes the zip for Windows users from the two Windows trees:
#   windows-package.sh VERSION WIN64_TREE WIN32_TREE OUT.zip
# Inside, below korvan-VERSION-windows/:
#   x64/korvan64.dll, korvan64.lib (MSVC), korvan64.dll.a (MinGW), korvan64.def, korvan-info.exe
#   x86/korvan32.dll, korvan32.lib, korvan32.dll.a, korvan32.def, korvan-info32.exe
#   include/korvan.h, include/korvan.hpp, LICENSE, CHANGELOG.md, README.txt
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
version=$1 win64=$2 win32=$3 out=$(realpath -m "$4")
fail() { echo "windows-package: $*" >&2; exit 1; }
command -v zip >/dev/null || fail "zip not found (Debian package zip)"
stage=$(mktemp -d "${TMPDIR:-/tmp}/korvan-winpkg.XXXXXX")
trap 'rm -rf "$stage"' EXIT
top=$stage/korvan-$version-windows
mkdir -p "$top/x64" "$top/x86" "$top/include"
for want in x64:64:"$win64":korvan-info x86:32:"$win32":korvan-info32; do
  IFS=: read -r dir bits tree info <<<"$want"
  for f in korvan$bits.dll korvan$bits.lib korvan$bits.dll.a korvan$bits.def; do
    [ -f "$tree/$f" ] || fail "$tree/$f is missing: run make windows first"
    cp "$tree/$f" "$top/$dir/"
  done
  [ -f "$tree/korvan-info.exe" ] || fail "$tree/korvan-info.exe is missing: run make windows first"
  cp "$tree/korvan-info.exe" "$top/$dir/$info.exe"
done
cp "$here/include/korvan.h" "$here/include/korvan.hpp" "$top/include/"
cp "$here/LICENSE" "$here/CHANGELOG.md" "$top/"
sed "s/@VERSION@/$version/g" "$here/cmake/windows/README.txt" | sed 's/$/\r/' >"$top/README.txt"
mkdir -p "$(dirname "$out")"
rm -f "$out"
# Fixed times, so that the same trees make the same zip.
(cd "$stage" && find "korvan-$version-windows" -exec touch -d @315532800 {} + &&
  zip -q -X -r "$out" "korvan-$version-windows")
echo "wrote $out"
