#!/usr/bin/env bash
# Runs ctest in each build tree given, every tree even after a failure, and
# closes with one line for all of them: "korvan: N passed, M failed".
set -uo pipefail
jobs=${JOBS:-$(nproc)}
passed=0 failed=0 status=0
for tree in "$@"; do
  echo "== $tree"
  log=$(mktemp)
  (cd "$tree" && ctest --output-on-failure -j "$jobs") 2>&1 | tee "$log"
  [ "${PIPESTATUS[0]}" -eq 0 ] || status=1
  # "100% tests passed, 0 tests failed out of 42"
  line=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -1)
  if [ -n "$line" ]; then
    total=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$line")
    bad=$(sed -E 's/.*passed, ([0-9]+) tests? failed.*/\1/' <<<"$line")
    passed=$((passed + total - bad)) failed=$((failed + bad))
  else
    status=1 failed=$((failed + 1))
  fi
  rm -f "$log"
done
echo
echo "korvan: $passed passed, $failed failed"
exit $status
