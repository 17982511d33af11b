#!/usr/bin/env bash
# The manual pages: groff lays them out without a warning and man -l shows
# them; korvan(3) names every export of the version script, korvan-info(1)
# every option that korvan-info --help lists, and both carry the project's
# version.
#   check_man.sh SOURCE_DIR VERSION KORVAN_INFO MAP   (MAP: the libraries' version script)
set -euo pipefail
src=$1 version=$2 info=$3 map=$4
fail() { echo "FAIL: $*"; exit 1; }
man=$src/docs/man
command -v groff >/dev/null && command -v man >/dev/null || { echo "SKIP: no groff or man (groff-base, man-db)"; exit 77; }
for page in korvan.3 korvan-info.1; do
  warnings=$(groff -man -Tutf8 -ww -z "$man/$page" 2>&1)
  [ -z "$warnings" ] || fail "groff warns on $page: $warnings"
  shown=$(MANWIDTH=80 man -l "$man/$page" 2>&1) || fail "man -l $page: $shown"
  grep -q "^NAME" <<<"$shown" || fail "man -l $page shows no NAME section"
  grep -q "^\.TH .* \"korvan $version\"" "$man/$page" || fail "$page does not carry korvan $version"
done
exports=$(sed -n '/global:/,/local:/p' "$map" | grep -o '[A-Za-z_][A-Za-z0-9_]*;' | tr -d ';')
[ -n "$exports" ] || fail "the version script names no exports"
page3=$(MANWIDTH=200 man -l "$man/korvan.3" 2>/dev/null)
for f in $exports; do
  grep -q "[ *]$f(" <<<"$page3" || fail "korvan(3) has no synopsis line for $f"
done
page1=$(MANWIDTH=200 man -l "$man/korvan-info.1" 2>/dev/null)
options=$("$info" --help | grep -o -- '\(^\| \)--\?[a-zA-Z][-a-zA-Z]*' | tr -d ' ' | sort -u)
for o in $options; do
  grep -qe "$o" <<<"$page1" || fail "korvan-info(1) does not document $o"
done
echo "man pages: korvan(3) with the $(wc -w <<<"$exports") exports, korvan-info(1) with $(wc -w <<<"$options") options, version $version"
