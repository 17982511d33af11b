#!/usr/bin/env bash
# compare_digest.sh WINE PREFIX DIGEST_EXE LINUX_DIGEST: the DLL's results
# digest under Wine equals the Linux library's of the same word size.
# Exits 77 (skipped) when no Linux digest program was given.
set -euo pipefail
wine=$1 prefix=$2 exe=$3 linux=${4:-}
if [ -z "$linux" ]; then
  echo "skipped: no Linux digest to compare with (configure with -DKORVAN_LINUX_DIGEST=<tree>/tests/sweep/korvan_digest)"
  exit 77
fi
[ -x "$linux" ] || { echo "FAIL: $linux is not built"; exit 1; }
windows=$("$wine" "$prefix" "$exe" | tr -d '\r')
native=$(env -u KORVAN_EXPECTED_LEVEL -u KORVAN_EMULATED_CPU "$linux")
if [ "$windows" != "$native" ]; then
  echo "FAIL: the DLL's digest differs from the Linux library's"
  diff <(echo "$native") <(echo "$windows") || true
  exit 1
fi
echo "$windows"
