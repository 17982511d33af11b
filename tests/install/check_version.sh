#!/usr/bin/env bash
# One version everywhere: korvan.h's macros are CMake's project version, the
# SONAME's number is their major, CHANGELOG.md has an entry for it (every
# entry dated), and korvan-info reports it with its library.  korvan-info's
# --help (-h) goes to standard output with status 0; an unknown argument gets
# the usage on standard error, status 2.
#   check_version.sh SOURCE_DIR VERSION SHARED_LIBRARY KORVAN_INFO
set -euo pipefail
src=$1 version=$2 lib=$3 info=$4
fail() { echo "FAIL: $*"; exit 1; }
header=$src/include/korvan.h
macro() { sed -n "s/^#define KORVAN_VERSION_$1 \(.*\)$/\1/p" "$header"; }

IFS=. read -r major minor patch <<<"$version"
[ "$(macro MAJOR)" = "$major" ] || fail "KORVAN_VERSION_MAJOR is '$(macro MAJOR)', the project's is $major"
[ "$(macro MINOR)" = "$minor" ] || fail "KORVAN_VERSION_MINOR is '$(macro MINOR)', the project's is $minor"
[ "$(macro PATCH)" = "$patch" ] || fail "KORVAN_VERSION_PATCH is '$(macro PATCH)', the project's is $patch"
[ "$(macro STRING)" = "\"$version\"" ] || fail "KORVAN_VERSION_STRING is $(macro STRING), not \"$version\""

soname=$(readelf -d "$lib" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
[ "${soname##*.so.}" = "$major" ] || fail "SONAME $soname does not carry the major version $major"

grep -q "^## \[$version\] - " "$src/CHANGELOG.md" || fail "CHANGELOG.md has no entry '## [$version] - DATE'"
undated=$(grep '^## ' "$src/CHANGELOG.md" |
  grep -Ev '^## (\[Unreleased\]|\[[0-9]+\.[0-9]+\.[0-9]+\] - [0-9]{4}-[0-9]{2}-[0-9]{2})$' || true)
[ -z "$undated" ] || fail "CHANGELOG.md entries without a date (## [X.Y.Z] - YYYY-MM-DD): $undated"

# Its --version names the library too: korvan-info32 is installed beside
# korvan-info.
case $(basename "$lib") in
  libkorvan32*) library="korvan32, 32-bit x86" ;;
  *) library="korvan64, x86-64" ;;
esac
for flag in --version -V; do
  out=$("$info" $flag) || fail "korvan-info $flag exited $?"
  [ "$out" = "korvan-info $version ($library)" ] || fail "korvan-info $flag printed '$out'"
done

work=$(mktemp -d "${TMPDIR:-/tmp}/korvan-version.XXXXXX")
trap 'rm -rf "$work"' EXIT
for flag in --help -h; do
  "$info" $flag >"$work/out" 2>"$work/err" || fail "korvan-info $flag exited $?"
  grep -q '^usage: .*--json' "$work/out" || fail "korvan-info $flag printed no usage: $(cat "$work/out")"
  [ ! -s "$work/err" ] || fail "korvan-info $flag wrote to standard error: $(cat "$work/err")"
done
status=0
"$info" --frobnicate >"$work/out" 2>"$work/err" || status=$?
[ "$status" = 2 ] || fail "korvan-info --frobnicate exited $status, not 2"
[ ! -s "$work/out" ] || fail "korvan-info --frobnicate wrote to standard output"
grep -q -- "--frobnicate" "$work/err" && grep -q '^usage: ' "$work/err" ||
  fail "korvan-info --frobnicate did not name it and give the usage: $(cat "$work/err")"
echo "version $version: korvan.h, CMake, SONAME $soname, CHANGELOG.md, korvan-info"
