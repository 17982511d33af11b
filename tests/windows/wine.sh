#!/usr/bin/env bash
# wine.sh PREFIX PROGRAM [ARGS...]: runs a Windows program under Wine in the
# prefix PREFIX, creating the prefix on first use (one creator at a time,
# the other tests waiting for it).  Wine's own messages are silenced, and a
# crash prints its backtrace instead of waiting for a debugger's dialog.
set -euo pipefail
prefix=$1
shift
export WINEPREFIX=$prefix WINEARCH=win64 WINEDEBUG=-all
# No Mono or Gecko download offers while the prefix is made.
export WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -f "$prefix/.korvan-ready" ]; then
  mkdir -p "$(dirname "$prefix")"
  (
    flock 9
    if [ ! -f "$prefix/.korvan-ready" ]; then
      wineboot --init >/dev/null 2>&1
      wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
      wineserver -w
      touch "$prefix/.korvan-ready"
    fi
  ) 9>"$prefix.lock"
fi
exec wine "$@"
