#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when run as
# root; otherwise names the missing ones and stops.  With the argument
# "bench", the packages of the benchmarks instead (make bench): Google
# Benchmark, libdivide, matplotlib, and gdb with the C library's symbols to
# name the string variants the C library picks.
set -euo pipefail
packages=(cmake make g++ g++-multilib qemu-user libgtest-dev googletest pkgconf python3 valgrind clang libclang-rt-dev)
if [ "${1:-}" = bench ]; then
  packages=(libbenchmark-dev libdivide-dev python3-matplotlib gdb libc6-dbg binutils)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -eq 0 ]; then
  echo "installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${missing[@]}" >/dev/null
else
  echo "korvan needs these Debian packages: ${missing[*]}" >&2
  echo "install them with: sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
