#!/usr/bin/env bash
# The one direction between the library's folders: each may include only
# itself and the folders below it (and the public header, below them all).
#   strings/, random/   above dispatch/ (and random/ above arith/)
#   dispatch/, arith/   above nothing
# An include against the direction is printed and fails the check.
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"
declare -A below=(
  [dispatch]=""
  [arith]=""
  [strings]="dispatch"
  [random]="dispatch arith"
)
bad=0
for folder in "${!below[@]}"; do
  allowed=" $folder ${below[$folder]} "
  while IFS=: read -r file line text; do
    target=$(sed -E 's/^#include "([a-z0-9_]+)\/.*/\1/' <<<"$text")
    if [[ $allowed != *" $target "* ]]; then
      echo "$file:$line: $folder/ includes $target/, which is not below it"
      bad=1
    fi
  done < <(grep -nE '^#include "[a-z0-9_]+/' "$folder"/* || true)
done
[ $bad = 0 ] && echo "folders ok: ${!below[*]}"
exit $bad
