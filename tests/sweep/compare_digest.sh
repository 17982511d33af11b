#!/usr/bin/env bash
# compare_digest.sh DIGEST QEMU CPU: runs the digest program natively and on
# the emulated processor CPU and fails unless both succeed with the same
# output.  KORVAN_EXPECTED_LEVEL (set by the sweep) is checked by the
# emulated run only.
set -euo pipefail
digest=$1 qemu=$2 cpu=$3
native=$(env -u KORVAN_EXPECTED_LEVEL -u KORVAN_EMULATED_CPU "$digest")
emulated=$("$qemu" -cpu "$cpu" "$digest")
if [ "$native" != "$emulated" ]; then
  echo "digest on $cpu differs from the native one"
  diff <(echo "$native") <(echo "$emulated") || true
  exit 1
fi
echo "$emulated"
