#!/usr/bin/env bash
# Checks that every C and C++ file in the tree is laid out as .clang-format
# says; with --fix, lays them out so.  Prints the files that differ and
# exits 1 if there are any.  CLANG_FORMAT names the binary (default
# clang-format, Debian's package of that name).
#
# usage: tools/check-format.sh [--fix] [FILE...]
set -euo pipefail
cd "$(dirname "$0")/.."
fix=0
if [ "${1:-}" = --fix ]; then fix=1; shift; fi
cf=${CLANG_FORMAT:-clang-format}
command -v "$cf" >/dev/null || { echo "check-format: $cf not found (apt-get install clang-format)"; exit 2; }
if [ $# -eq 0 ]; then
  # Tracked sources only: build trees and fuzz corpora are not code.
  mapfile -t files < <(git ls-files '*.c' '*.cpp' '*.h' '*.hpp' ':!:tests/fuzz/corpus/*')
else
  files=("$@")
fi
if [ $fix = 1 ]; then
  "$cf" -i --style=file "${files[@]}"
  exit 0
fi
bad=0
for f in "${files[@]}"; do
  if ! "$cf" --style=file "$f" | cmp -s - "$f"; then
    echo "$f"
    bad=1
  fi
done
[ $bad = 0 ] || echo "check-format: the files above differ from .clang-format (make format lays them out)"
exit $bad
