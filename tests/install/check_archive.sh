#!/usr/bin/env bash
# The static archive holds one object whose only global symbols are the
# functions of the version script, all defined: no internal name can clash
# with a program's own, and the archive needs nothing (no C library) to link.
# Run on the built archive and on the installed one.
#   check_archive.sh ARCHIVE VERSION_SCRIPT
set -euo pipefail
archive=$1 map=$2
fail() { echo "FAIL: $*"; exit 1; }
members=$(ar t "$archive")
[ "$(wc -l <<<"$members")" = 1 ] || fail "$(basename "$archive") holds $(wc -l <<<"$members") members: $members"
allowed=$(sed -n '/global:/,/local:/p' "$map" | tr ';' '\n' | tr -d ' ' | grep -vE '^(global:|local:.*)?$' | sort)
global=$(nm --defined-only -g "$archive" | awk 'NF == 3 {print $3}' | sort)
[ "$global" = "$allowed" ] || fail "global symbols differ from the exports:
$(diff <(echo "$allowed") <(echo "$global") || true)"
types=$(nm --defined-only -g "$archive" | awk 'NF == 3 && $2 != "T" {print}')
[ -z "$types" ] || fail "global symbols that are not functions: $types"
# The GOT's symbol is the linker's own, named by position-independent code.
undefined=$(nm -u "$archive" | awk 'NF == 2 && $2 != "_GLOBAL_OFFSET_TABLE_" {print $2}')
[ -z "$undefined" ] || fail "undefined symbols: $undefined"
# A section group would merge with a program's group of the same name
# (its __x86.get_pc_thunk.bx, an inline function) while its symbol is local.
groups=$(readelf -gW "$archive" | grep COMDAT || true)
[ -z "$groups" ] || fail "section groups left: $(head -3 <<<"$groups")"
echo "$(basename "$archive"): $(wc -l <<<"$global") global symbols, all exports; nothing undefined"
