#!/usr/bin/env bash
# lintian on the Debian packages make package wrote: no error.  Its
# warnings are printed.  Skipped (77) where lintian is not installed.
#   lintian_test.sh VERSION PACKAGE_DIR
set -euo pipefail
version=$1 dir=$2
command -v lintian >/dev/null || { echo "SKIP: lintian not installed (Debian package lintian)"; exit 77; }
debs=()
for p in libkorvan64-1 lib32korvan32-1 libkorvan-dev korvan-tools; do
  f=$dir/${p}_${version}_amd64.deb
  [ -f "$f" ] || { echo "FAIL: no $f: make package writes it"; exit 1; }
  debs+=("$f")
done
report=$(lintian --tag-display-limit 0 "${debs[@]}" 2>&1 | grep -v '^running with root privileges' || true)
[ -n "$report" ] && echo "$report"
if grep -q '^E: ' <<<"$report"; then
  echo "FAIL: lintian reports errors"
  exit 1
fi
echo "lintian: no errors in ${#debs[@]} packages ($(grep -c '^W: ' <<<"$report" || true) warnings)"
