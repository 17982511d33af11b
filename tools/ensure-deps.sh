#!/usr/bin/env bash
# Makes sure what one kind of work needs is there.  On Debian and its
# derivatives it checks the packages, installs the missing ones when run as
# root, and otherwise names them and stops.  Where dpkg is absent, it says
# what the kind needs (by Debian's package names) and goes on if the commands
# and files it looks for are found.
#
#   ensure-deps.sh build   compiling both libraries: make, make install,
#                          make package (default)
#   ensure-deps.sh build64 compiling korvan64 alone: make lib64
#   ensure-deps.sh test    what make test adds: GoogleTest, QEMU user mode,
#                          valgrind, clang with its sanitizer and fuzzer
#                          runtimes, pkg-config, python3 and its jsonschema,
#                          Wine, Bochs
#   ensure-deps.sh windows what make windows adds: mingw-w64, llvm-dlltool,
#                          zip, and clang-cl and lld-link for the zip's test
#                          (make test also needs the test kind, Wine among it)
#   ensure-deps.sh bench   what make bench adds: libdivide, binutils,
#                          matplotlib and the C library's symbols
set -euo pipefail
kind=${1:-build}
case $kind in
  build)
    packages=(cmake make g++ g++-multilib)
    # What stands for each package where there is no dpkg: a command, a
    # file, or "m32" for a C++ compiler that links -m32 programs.
    probes=(cmake make g++ m32) ;;
  build64)
    packages=(cmake make g++)
    probes=(cmake make g++) ;;
  test)
    packages=(qemu-user libgtest-dev googletest pkgconf python3 valgrind clang libclang-rt-dev clang-format)
    probes=(qemu-x86_64 /usr/include/gtest/gtest.h /usr/src/googletest pkg-config python3
            valgrind clang fuzzer clang-format)
    # The Debian packages' check, and the manual pages shown by man.
    packages+=(lintian man-db groff-base)
    probes+=(lintian man groff)
    # The Windows DLLs' tests run under Wine; wine32 is of the i386
    # architecture (dpkg --add-architecture i386 first).
    packages+=(wine wine64 wine32:i386)
    probes+=(wine wine wine)
    # The bare-machine runs: Bochs, its terminal display, its BIOS and the
    # VGA BIOS.
    packages+=(bochs bochs-term bochsbios vgabios)
    probes+=(bochs /usr/lib/x86_64-linux-gnu/bochs/plugins/libbx_term_gui.so /usr/share/bochs/BIOS-bochs-latest
             /usr/share/vgabios/vgabios.bin)
    # korvan-info's JSON is checked against its schema in docs/.
    packages+=(python3-jsonschema)
    probes+=(jsonschema) ;;
  windows)
    # make windows: mingw-w64, its posix thread model (the tests' std::thread).
    packages=(g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix)
    probes=(x86_64-w64-mingw32-g++-posix i686-w64-mingw32-g++-posix)
    # MSVC's import libraries (llvm-dlltool) and the zip; the zip's test
    # builds as MSVC does, with clang-cl and lld-link.
    packages+=(llvm lld clang zip unzip)
    probes+=(llvm-dlltool lld-link clang zip unzip) ;;
  bench)
    # libdivide and std::mt19937 are peers; objdump checks that each peer
    # holds the code it claims; the C library's symbols (of both word sizes,
    # where the i386 packages are in reach) name its other string variants,
    # which the bench calls by address.
    packages=(libdivide-dev python3-matplotlib libc6-dbg binutils)
    probes=(/usr/include/libdivide.h matplotlib /usr/lib/debug objdump)
    if command -v dpkg >/dev/null && dpkg --print-foreign-architectures | grep -qx i386; then
      packages+=(libc6-dbg:i386)
      probes+=(/usr/lib/debug)
    fi ;;
  *)
    echo "usage: $0 [build|build64|test|windows|bench]" >&2
    exit 2 ;;
esac

# Without the 32-bit compiler, the 64-bit library alone can still be built.
multilib_hint() {
  if [ "$kind" = build ] && [[ " $* " == *" g++-multilib "* ]]; then
    echo "or build korvan64 alone, which needs no g++-multilib: make lib64" >&2
  fi
}

if ! command -v dpkg-query >/dev/null; then
  echo "no dpkg here: korvan's $kind needs the equivalents of Debian's ${packages[*]}"
  work=$(mktemp -d "${TMPDIR:-/tmp}/korvan-deps.XXXXXX")
  trap 'rm -rf "$work"' EXIT
  absent=()
  for i in "${!probes[@]}"; do
    probe=${probes[$i]}
    case $probe in
      m32) printf 'int main() { return 0; }\n' >"$work/m32.cpp"
           g++ -m32 "$work/m32.cpp" -o "$work/m32" 2>/dev/null ;;
      fuzzer) printf 'extern "C" int LLVMFuzzerTestOneInput(const char *, unsigned long) { return 0; }\n' \
                >"$work/fuzz.cpp"
              clang++ -fsanitize=fuzzer,address "$work/fuzz.cpp" -o "$work/fuzz" 2>/dev/null ;;
      matplotlib|jsonschema) python3 -c "import $probe" 2>/dev/null ;;
      /*) [ -e "$probe" ] ;;
      *) command -v "$probe" >/dev/null ;;
    esac || absent+=("${packages[$i]}")
  done
  [ ${#absent[@]} -eq 0 ] && { echo "found all of them; going on"; exit 0; }
  echo "not found: ${absent[*]}" >&2
  multilib_hint "${absent[@]}"
  exit 1
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

# Another apt or dpkg may be running (an install beside this one): wait for
# the locks it holds, saying so, for up to KORVAN_APT_LOCK_WAIT seconds
# (default 600), then let the command report the lock itself.  apt-get
# install waits for dpkg's locks on its own (DPkg::Lock::Timeout), but not
# without a word, and neither apt-get update (the lists lock) nor dpkg waits
# at all.
lock_wait=${KORVAN_APT_LOCK_WAIT:-600}

# The process holding a lock on file $1, or nothing.  /proc/locks names the
# file by hex major and minor device number and inode; its lines with "->"
# are processes waiting for a lock, not holding it.
lock_holder() {
  [ -e "$1" ] && [ -r /proc/locks ] || return 0
  local file
  file=$(stat -c '%Hd %Ld %i' "$1" | { read -r major minor inode; printf '%02x:%02x:%s' "$major" "$minor" "$inode"; })
  awk -v file="$file" '$2 != "->" { for (i = 1; i < NF; i++) if ($i == file) { print $(i - 1); exit } }' /proc/locks
}

wait_for_locks() {
  local deadline=$((SECONDS + lock_wait)) lock pid said=
  for lock in "$@"; do
    while pid=$(lock_holder "$lock") && [ -n "$pid" ]; do
      if [ -z "$said" ]; then
        echo "waiting for $lock, held by process $pid ($(cat "/proc/$pid/comm" 2>/dev/null || echo gone)): another apt or dpkg is running; up to ${lock_wait}s"
        said=1
      fi
      if [ $SECONDS -ge $deadline ]; then
        echo "$lock is still held after ${lock_wait}s; trying anyway" >&2
        return 0
      fi
      sleep 2
    done
  done
  [ -z "$said" ] || echo "the package locks are free; going on"
}

if [ "$(id -u)" -eq 0 ]; then
  echo "installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  dpkg_locks=(/var/lib/dpkg/lock-frontend /var/lib/dpkg/lock)
  if [[ " ${missing[*]}" == *:i386* ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
    wait_for_locks "${dpkg_locks[@]}"
    dpkg --add-architecture i386
  fi
  wait_for_locks /var/lib/apt/lists/lock
  apt-get update -qq
  wait_for_locks "${dpkg_locks[@]}" /var/cache/apt/archives/lock
  apt-get install -y -qq -o DPkg::Lock::Timeout="$lock_wait" "${missing[@]}" >/dev/null
else
  echo "korvan's $kind needs these Debian packages: ${missing[*]}" >&2
  if [[ " ${missing[*]}" == *:i386* ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
    echo "first add the i386 architecture: sudo dpkg --add-architecture i386 && sudo apt-get update" >&2
  fi
  echo "install them with: sudo apt-get install ${missing[*]}" >&2
  multilib_hint "${missing[@]}"
  exit 1
fi
