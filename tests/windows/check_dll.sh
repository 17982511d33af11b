#!/usr/bin/env bash
# check_dll.sh DLL IMPORT_LIB MAP OBJDUMP NM BITS: the DLL imports nothing,
# has no TLS directory, starts at DllMain (_DllMain@12, stdcall, in 32-bit),
# can be relocated, and exports exactly the version script's functions,
# undecorated; its import library offers exactly those; each dispatched
# export (dispatch/exports.h) is one indirect jump.
set -euo pipefail
dll=$1 implib=$2 map=$3 objdump=$4 nm=$5 bits=$6
fail() { echo "FAIL: $*"; exit 1; }

p=$("$objdump" -p "$dll")
if [ "$bits" = 64 ]; then format=pei-x86-64 entry=DllMain imp=__imp_; else format=pei-i386 entry=_DllMain@12 imp=__imp__; fi
grep -q "file format $format" <<<"$p" || fail "not a $format image"
grep -qE '^[[:space:]]+DLL$' <<<"$p" || fail "not marked as a DLL"

dlls=$(grep 'DLL Name:' <<<"$p" || true)
[ -z "$dlls" ] || fail "imports: $(echo $dlls)"
grep -qE 'Entry 9 0+ 0+ Thread Storage Directory' <<<"$p" || fail "a TLS directory: $(grep 'Thread Storage' <<<"$p")"
"$objdump" -h "$dll" | grep -q ' \.tls ' && fail "a .tls section"
for flag in DYNAMIC_BASE NX_COMPAT; do grep -qw $flag <<<"$p" || fail "DllCharacteristics without $flag"; done
grep -qE 'Entry 5 [0-9a-f]+ 0*[1-9a-f][0-9a-f]* Base Relocation Directory' <<<"$p" || fail "no base relocations"

base=$(sed -n 's/^ImageBase[[:space:]]*//p' <<<"$p")
rva=$(sed -n 's/^AddressOfEntryPoint[[:space:]]*//p' <<<"$p")
at=$("$nm" "$dll" | awk -v s="$entry" '$3 == s {print $1}')
[ -n "$at" ] || fail "no $entry in the image"
[ $((16#$at - 16#$base)) -eq $((16#$rva)) ] || fail "the entry point is not $entry"

allowed=$(sed -n '/global:/,/local:/p' "$map" | tr ';' '\n' | tr -d ' ' | grep -vE '^(global:|local:.*)?$' | sort)
exported=$(sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' <<<"$p" | sed -n 's/^[[:space:]]*\[ *[0-9]*\] //p' | sort)
[ "$exported" = "$allowed" ] || fail "exports differ from $map: $(comm -3 <(echo "$allowed") <(echo "$exported") | tr -s ' \t\n' ' ')"
grep -q 'Forwarder RVA' <<<"$p" && fail "forwarded exports"

offered=$("$nm" "$implib" | awk -v p="$imp" '$2 == "I" && index($3, p) == 1 {print substr($3, length(p) + 1)}' | sort)
[ "$offered" = "$allowed" ] || fail "the import library offers: $(comm -3 <(echo "$allowed") <(echo "$offered") | tr -s ' \t\n' ' ')"

# A dispatched export is one indirect jump through its slot, nothing more.
[ "$bits" = 64 ] && prefix= || prefix=_
dispatched=$(sed -n 's/^ *X(\([A-Za-z_0-9]*\),.*/\1/p' "$(dirname "$0")/../../dispatch/exports.h")
[ -n "$dispatched" ] || fail "no dispatched exports found in dispatch/exports.h"
code=$("$objdump" -d --no-show-raw-insn "$dll")
for name in $dispatched; do
  first=$(awk -v s="<$prefix$name>:" '$2 == s {getline; sub(/^[^:]*:[[:space:]]*/, ""); print; exit}' <<<"$code")
  [[ $first =~ ^(rex\.W[[:space:]]+)?jmp[[:space:]]+\* ]] || fail "$name begins with '$first', not one indirect jump"
done

echo "$(basename "$dll"): $(echo "$exported" | wc -l) exports, no imports, no TLS, entry $entry"
echo "dispatched, each one indirect jump: $(echo $dispatched)"
echo "dll shape ok"
