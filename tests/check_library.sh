#!/usr/bin/env bash
# The shared library links against nothing, runs nothing at load, has no
# thread-local data, and exports only functions of the version script.
set -euo pipefail
lib=$1 map=$2
fail() { echo "FAIL: $*"; exit 1; }

dyn=$(readelf -d "$lib")
grep -q NEEDED <<<"$dyn" && fail "NEEDED entries: $(grep NEEDED <<<"$dyn")"
grep -qE 'INIT_ARRAY|\(INIT\)|FINI_ARRAY|\(FINI\)' <<<"$dyn" && fail "code runs at load or unload"
readelf -lW "$lib" | grep -q ' TLS ' && fail "thread-local data"

undefined=$(nm -D --undefined-only "$lib" | awk '{print $2}')
[ -z "$undefined" ] || fail "undefined symbols: $undefined"

allowed=$(sed -n '/global:/,/local:/p' "$map" | tr ';' '\n' | tr -d ' ' | grep -vE '^(global:|local:.*)?$' | sort)
exported=$(nm -D --defined-only "$lib" | awk '$2 != "A" {print $3}' | sed 's/@.*//' | sort)
extra=$(comm -13 <(echo "$allowed") <(echo "$exported"))
[ -z "$extra" ] || fail "exported beyond the public functions: $extra"
missing=$(comm -23 <(echo "$allowed") <(echo "$exported"))
echo "exports $(echo "$exported" | wc -l) functions; not yet exported: ${missing:-none}" | tr '\n' ' '
echo
nm -D --defined-only "$lib" | awk '$2 != "T" && $2 != "A" {print}' | grep . && fail "exported non-function symbols"
echo "library shape ok"
