#!/usr/bin/env bash
# tools/ensure-deps.sh beside another apt: while a process holds apt's
# lists lock, it says who holds it and waits, then goes on to install once
# the lock is free.  apt-get and dpkg-query are stand-ins, so nothing is
# installed; the real lock is held for two seconds.  Root only (the lock
# file is root's), else a skip.
#   apt_lock_test.sh SOURCE_DIR
set -euo pipefail
src=$1
fail() { echo "FAIL: $*"; exit 1; }
[ "$(id -u)" -eq 0 ] || { echo "SKIP: needs root to take apt's lock"; exit 77; }
lock=/var/lib/apt/lists/lock
[ -e "$lock" ] && command -v flock >/dev/null || { echo "SKIP: no $lock or no flock here"; exit 77; }
work=$(mktemp -d "${TMPDIR:-/tmp}/korvan-aptlock.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
printf '#!/bin/sh\n[ "$3" = g++-multilib ] || printf "install ok installed"\n' >"$work/bin/dpkg-query"
printf '#!/bin/sh\necho "apt-get $*" >>"%s/apt.log"\n' "$work" >"$work/bin/apt-get"
chmod +x "$work/bin/dpkg-query" "$work/bin/apt-get"

flock "$lock" sleep 2 &
holder=$!
for _ in $(seq 50); do grep -q " $holder " /proc/locks && break; sleep 0.1; done
start=$SECONDS
env PATH="$work/bin:$PATH" KORVAN_APT_LOCK_WAIT=30 bash "$src/tools/ensure-deps.sh" build >"$work/out" 2>&1 ||
  fail "ensure-deps.sh build with the lock held: $(cat "$work/out")"
wait "$holder"
grep -q "^waiting for $lock, held by process $holder" "$work/out" || fail "it did not say who held the lock: $(cat "$work/out")"
grep -q "the package locks are free; going on" "$work/out" || fail "it did not say the lock was free: $(cat "$work/out")"
[ $((SECONDS - start)) -ge 1 ] || fail "it did not wait for the lock"
grep -q "^apt-get install .*DPkg::Lock::Timeout=30 g++-multilib$" "$work/apt.log" ||
  fail "apt-get was not asked to install after the wait: $(cat "$work/apt.log" 2>/dev/null)"
echo "ensure-deps.sh waits for another apt's lock, naming its holder, then installs"
