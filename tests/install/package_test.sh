#!/usr/bin/env bash
# The Debian package make package wrote: unpacked with dpkg-deb -x into a
# scratch root, it holds exactly the promised files, in Debian's multiarch
# directories, naming /usr and not the directory it was staged in; and
# programs build against that tree alone, in both word sizes: consumer.c
# through pkg-config (the tree as a sysroot, shared and fully static),
# consumer.cpp and the examples through find_package.
#   package_test.sh SOURCE_DIR VERSION CC CXX CMAKE DEB
set -euo pipefail
src=$1 version=$2 cc=$3 cxx=$4 cmake=$5 deb=$6
major=${version%%.*}
here=$src/tests/install
fail() { echo "FAIL: $*"; exit 1; }
[ -f "$deb" ] || fail "no $deb: make package writes it"
command -v dpkg-deb >/dev/null || fail "dpkg-deb not found (Debian's dpkg)"
work=$(mktemp -d "${TMPDIR:-/tmp}/korvan-package.XXXXXX")
trap 'rm -rf "$work"' EXIT
quiet() {
  "$@" >"$work/step.log" 2>&1 || { cat "$work/step.log"; fail "$*"; }
}
root=$work/root
dpkg-deb -x "$deb" "$root"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = korvan ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[ "$(field Architecture)" = amd64 ] || fail "Architecture: $(field Architecture)"
dpkg-deb -e "$deb" "$work/control"
grep -qx "activate-noawait ldconfig" "$work/control/triggers" || fail "no ldconfig trigger"
for name in korvan64 korvan32; do
  grep -qx "lib$name $major korvan (>= $version)" "$work/control/shlibs" ||
    fail "shlibs does not name lib$name.so.$major: $(cat "$work/control/shlibs")"
done

lib64=usr/lib/x86_64-linux-gnu lib32=usr/lib/i386-linux-gnu cmakedir=usr/share/cmake/korvan
wanted=$(sort <<EOF_FILES
usr/bin/korvan-info
usr/bin/korvan-info32
usr/include/korvan.h
usr/include/korvan.hpp
$lib64/libkorvan64.so
$lib64/libkorvan64.so.$major
$lib64/libkorvan64.so.$version
$lib64/libkorvan64.a
$lib64/pkgconfig/korvan64.pc
$lib32/libkorvan32.so
$lib32/libkorvan32.so.$major
$lib32/libkorvan32.so.$version
$lib32/libkorvan32.a
usr/share/pkgconfig/korvan32.pc
$cmakedir/korvanConfig.cmake
$cmakedir/korvanConfigVersion.cmake
$cmakedir/korvanWidthCheck.cmake
$cmakedir/korvan64Targets.cmake
$cmakedir/korvan64Targets-release.cmake
$cmakedir/korvan32Targets.cmake
$cmakedir/korvan32Targets-release.cmake
usr/share/doc/korvan/LICENSE
usr/share/doc/korvan/CHANGELOG.md
usr/share/korvan/korvan.supp
EOF_FILES
)
got=$(cd "$root" && find . \( -type f -o -type l \) | sed 's|^\./||' | sort)
[ "$got" = "$wanted" ] || fail "the package holds other files than promised:
$(diff <(echo "$wanted") <(echo "$got") || true)"
cmp -s "$root/usr/share/doc/korvan/LICENSE" "$src/LICENSE" || fail "the package's LICENSE is not LICENSE"
cmp -s "$root/usr/include/korvan.hpp" "$src/include/korvan.hpp" || fail "the package's korvan.hpp differs"
# Text files name /usr only, never the stage CPack installed into.
stray=$(grep -rlE "_CPack_Packages|$(dirname "$deb")" "$root" || true)
[ -z "$stray" ] || fail "files name the build or staging directory: $stray"
grep -qx "prefix=/usr" "$root/$lib64/pkgconfig/korvan64.pc" || fail "korvan64.pc does not name /usr"
grep -qx "prefix=/usr" "$root/usr/share/pkgconfig/korvan32.pc" || fail "korvan32.pc does not name /usr"

for bits in 64 32; do
  name=korvan$bits libdir=$lib64; [ "$bits" = 32 ] && libdir=$lib32
  class=$(readelf -h "$root/$libdir/lib$name.so.$version" | sed -n 's/.*Class:[[:space:]]*ELF//p')
  [ "$class" = "$bits" ] || fail "lib$name.so is ELF$class in $libdir"
  quiet bash "$src/tests/check_library.sh" "$root/$libdir/lib$name.so.$version" "$src/cmake/korvan.map"
  quiet bash "$here/check_archive.sh" "$root/$libdir/lib$name.a" "$src/cmake/korvan.map"
done
info=$("$root/usr/bin/korvan-info" --version) && [ "$info" = "korvan-info $version (korvan64, x86-64)" ] ||
  fail "the package's korvan-info --version: $info"
info=$("$root/usr/bin/korvan-info32" --version) && [ "$info" = "korvan-info $version (korvan32, 32-bit x86)" ] ||
  fail "the package's korvan-info32 --version: $info"

for bits in 64 32; do
  name=korvan$bits libdir=$root/$lib64; [ "$bits" = 32 ] && libdir=$root/$lib32
  m32=(); [ "$bits" = 32 ] && m32=(-m32)
  expected=$(sed "s/@BITS@/$bits/" "$here/expected.txt")

  # pkg-config over the unpacked tree as a sysroot, its own files only.
  export PKG_CONFIG_SYSROOT_DIR=$root PKG_CONFIG_LIBDIR=$root/$lib64/pkgconfig:$root/usr/share/pkgconfig
  read -ra cflags <<<"$(pkg-config --cflags "$name")"
  read -ra libs <<<"$(pkg-config --libs "$name")"
  read -ra static_libs <<<"$(pkg-config --static --libs "$name")"
  unset PKG_CONFIG_SYSROOT_DIR PKG_CONFIG_LIBDIR
  quiet "$cc" -std=c99 -Wall -Wextra -Werror "${m32[@]}" "${cflags[@]}" "$here/consumer.c" \
    -o "$work/c_$name" "${libs[@]}"
  quiet "$cc" -std=c99 -static "${m32[@]}" "${cflags[@]}" "$here/consumer.c" \
    -o "$work/static_$name" "${static_libs[@]}"
  for program in "c_$name" "static_$name"; do
    out=$(LD_LIBRARY_PATH=$libdir "$work/$program") || fail "$program failed"
    [ "$out" = "$expected" ] || fail "$program printed:
$out"
  done

  # find_package in the unpacked tree: the C++ consumers and the examples.
  for project in cxx:"$here/cxx" examples:"$src/examples"; do
    tree=$work/${project%%:*}_$name
    quiet env CC="$cc" CXX="$cxx" CFLAGS="${m32[*]}" CXXFLAGS="${m32[*]}" "$cmake" \
      -S "${project#*:}" -B "$tree" -DCMAKE_PREFIX_PATH="$root/usr" -DCMAKE_BUILD_TYPE=Release
    quiet "$cmake" --build "$tree"
  done
  for consumer in consumer_cxx consumer_static; do
    out=$("$work/cxx_$name/$consumer") || fail "$consumer of $name failed"
    [ "$out" = "$expected" ] || fail "$consumer of $name printed:
$out"
  done
  "$work/examples_$name/dice" 5 7 | grep -qE '^rolls: [1-6] [1-6] [1-6] [1-6] [1-6]$' || fail "dice ($name)"
  [ "$("$work/examples_$name/fields" : a::b)" = $'1: a\n2: \n3: b' ] || fail "fields ($name)"
  "$work/examples_$name/divide" 641 100000 >/dev/null || fail "divide ($name)"
  echo "$name: built against the unpacked package with pkg-config (shared, static) and find_package"
done
echo "package ok: $(basename "$deb"), $(wc -l <<<"$got") files"
