#!/usr/bin/env bash
# tools/ensure-deps.sh where there is no dpkg: on a PATH of this machine's
# commands without dpkg's, it names what each kind needs and goes on when
# it finds them all; with the compiler taken away it names g++ and stops,
# pointing to make lib64, which needs no g++-multilib.
#   deps_test.sh SOURCE_DIR
set -euo pipefail
src=$1
fail() { echo "FAIL: $*"; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/korvan-deps.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
IFS=: read -ra dirs <<<"$PATH"
for dir in "${dirs[@]}"; do
  for f in "$dir"/*; do
    name=${f##*/}
    case $name in dpkg*) continue ;; esac
    [ -x "$f" ] && [ ! -e "$work/bin/$name" ] && ln -s "$f" "$work/bin/$name"
  done
done
run() { env PATH="$work/bin" bash "$src/tools/ensure-deps.sh" "$@" >"$work/out" 2>&1; }

for kind in build test windows; do
  run "$kind" || fail "ensure-deps.sh $kind without dpkg: $(cat "$work/out")"
  grep -q "^no dpkg here: korvan's $kind needs" "$work/out" && grep -q "going on" "$work/out" ||
    fail "ensure-deps.sh $kind without dpkg said: $(cat "$work/out")"
done
rm "$work/bin/g++"
status=0
run build || status=$?
[ "$status" = 1 ] || fail "without g++, ensure-deps.sh build exited $status"
grep -q "^not found: g++ g++-multilib$" "$work/out" || fail "without g++ it said: $(cat "$work/out")"
grep -q "make lib64" "$work/out" || fail "without g++-multilib it did not name make lib64: $(cat "$work/out")"

# With dpkg, not root, and g++-multilib not installed: the message names the
# package and make lib64.
mkdir "$work/fake"
printf '#!/bin/sh\n[ "$3" = g++-multilib ] || printf "install ok installed"\n' >"$work/fake/dpkg-query"
printf '#!/bin/sh\necho 1000\n' >"$work/fake/id"
chmod +x "$work/fake/dpkg-query" "$work/fake/id"
status=0
env PATH="$work/fake:$PATH" bash "$src/tools/ensure-deps.sh" build >"$work/out" 2>&1 || status=$?
[ "$status" = 1 ] && grep -q "sudo apt-get install g++-multilib$" "$work/out" && grep -q "make lib64" "$work/out" ||
  fail "without g++-multilib (not root) it said: $(cat "$work/out")"
env PATH="$work/fake:$PATH" bash "$src/tools/ensure-deps.sh" build64 >"$work/out" 2>&1 ||
  fail "ensure-deps.sh build64 wants g++-multilib: $(cat "$work/out")"
echo "ensure-deps.sh without dpkg: names the needs, goes on when found, stops without g++"
echo "ensure-deps.sh without g++-multilib, not root: names it and make lib64; build64 does not need it"
