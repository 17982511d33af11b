#!/usr/bin/env bash
# The shared library links against nothing, runs nothing at load, has no
# thread-local data, exports only functions of the version script, each at
# the script's version node, and carries the SONAME of that node's major
# number (KORVAN_1: libkorvanNN.so.1), and holds no instruction above the
# level its code may run at (check_levels.py).
set -euo pipefail
lib=$1 map=$2
fail() { echo "FAIL: $*"; exit 1; }

dyn=$(readelf -d "$lib")
grep -q NEEDED <<<"$dyn" && fail "NEEDED entries: $(grep NEEDED <<<"$dyn")"
grep -qE 'INIT_ARRAY|\(INIT\)|FINI_ARRAY|\(FINI\)' <<<"$dyn" && fail "code runs at load or unload"
readelf -lW "$lib" | grep -q ' TLS ' && fail "thread-local data"

node=$(sed -n 's/^\([A-Za-z0-9_]*\)[[:space:]]*{.*/\1/p' "$map" | head -1)
[[ $node =~ ^KORVAN_([0-9]+)$ ]] || fail "version node '$node' in $map is not KORVAN_<major>"
major=${BASH_REMATCH[1]}
name=$(basename "$lib"); name=${name%%.so*}
soname=$(sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p' <<<"$dyn")
[ "$soname" = "$name.so.$major" ] || fail "SONAME '${soname:-none}', expected $name.so.$major"

undefined=$(nm -D --undefined-only "$lib" | awk '{print $2}')
[ -z "$undefined" ] || fail "undefined symbols: $undefined"

allowed=$(sed -n '/global:/,/local:/p' "$map" | tr ';' '\n' | tr -d ' ' | grep -vE '^(global:|local:.*)?$' | sort)
exported=$(nm -D --defined-only "$lib" | awk '$2 != "A" {print $3}' | sed 's/@.*//' | sort)
extra=$(comm -13 <(echo "$allowed") <(echo "$exported"))
[ -z "$extra" ] || fail "exported beyond the public functions: $extra"
unversioned=$(nm -D --defined-only "$lib" | awk -v v="@@$node" '$2 != "A" && index($3, v) == 0 {print $3}')
[ -z "$unversioned" ] || fail "exports not at version $node: $unversioned"
header=$(dirname "$0")/../include/korvan.h
declared=$(grep -oE 'KORVAN_API [^(]*[ *]([A-Za-z_0-9]+)\(' "$header" | sed -E 's/.*[ *]([A-Za-z_0-9]+)\($/\1/' | sort)
[ "$declared" = "$allowed" ] || fail "header and version script differ: $(comm -3 <(echo "$declared") <(echo "$allowed") | tr -s ' \t\n' ' ')"
missing=$(comm -23 <(echo "$allowed") <(echo "$exported"))
[ -z "$missing" ] || fail "public functions not exported: $(echo $missing)"
echo "$soname exports $(echo "$exported" | wc -l) functions at $node"
echo
nm -D --defined-only "$lib" | awk '$2 != "T" && $2 != "A" {print}' | grep . && fail "exported non-function symbols"
# No function holds an instruction that a processor it may run on lacks.
bits=32
readelf -h "$lib" | grep -q 'Class:.*ELF64' && bits=64
# The level check reads the functions' names from the symbol table, which a
# stripped copy (a Debian package's) has not: the package test checks that
# copy against the unstripped library it came from.
if readelf -S "$lib" | grep -q '\.symtab'; then
  python3 "$(dirname "$0")/check_levels.py" "$lib" "$bits" || fail "instructions beyond the level of their code"
else
  echo "stripped: no level check here"
fi
echo "library shape ok"
