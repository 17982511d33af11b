#!/usr/bin/env bash
# Removes from PREFIX (below DESTDIR, when set) every file that
# `cmake --install TREE --prefix PREFIX` writes, for each tree given.  The
# list comes from installing each tree once more into a scratch stage, so it
# is right for any prefix, whichever was installed last.  Files only are
# removed, and then korvan's own directories (share/korvan, the CMake
# package's, the documentation's) once empty; directories shared with other
# software (bin, include, lib, pkgconfig ...) stay.
#   uninstall.sh CMAKE PREFIX TREE...
set -euo pipefail
cmake=$1 prefix=$2
shift 2
stage=$(mktemp -d "${TMPDIR:-/tmp}/korvan-uninstall.XXXXXX")
trap 'rm -rf "$stage"' EXIT
target=${DESTDIR:-}$prefix
for tree in "$@"; do
  DESTDIR=$stage "$cmake" --install "$tree" --prefix "$prefix" >/dev/null
done
removed=0
while IFS= read -r -d '' f; do
  rel=${f#"$stage$prefix"/}
  if [ -e "$target/$rel" ] || [ -L "$target/$rel" ]; then
    rm -f "$target/$rel"
    echo "-- Removed: $target/$rel"
    removed=$((removed + 1))
  fi
done < <(find "$stage$prefix" \( -type f -o -type l \) -print0)
for dir in $(cd "$stage$prefix" && find . -mindepth 1 -type d -name korvan | sort -r); do
  [ -d "$target/$dir" ] && rmdir --ignore-fail-on-non-empty "$target/$dir"
done
echo "-- $removed files removed from $target"
