#!/usr/bin/env bash
# The Debian packages make package wrote, in the usual split: each one's
# control fields and files (the runtime packages depending on nothing, no
# package with a maintainer script, the runtime ones with their shlibs and
# ldconfig trigger); installed and removed with dpkg in a scratch database
# and root, nothing is left (no "rc" state); unpacked together into one
# scratch root, they name /usr and not the directory they were staged in,
# and programs build against that tree alone, in both word sizes:
# consumer.c through pkg-config (the tree as a sysroot, shared and fully
# static), consumer.cpp and the examples through find_package.
#   package_test.sh SOURCE_DIR VERSION CC CXX CMAKE PACKAGE_DIR MAP
# MAP is the version script the libraries were linked with.
set -euo pipefail
src=$1 version=$2 cc=$3 cxx=$4 cmake=$5 dir=$6 map=$7
major=${version%%.*}
here=$src/tests/install
fail() { echo "FAIL: $*"; exit 1; }
command -v dpkg-deb >/dev/null || fail "dpkg-deb not found (Debian's dpkg)"
work=$(mktemp -d "${TMPDIR:-/tmp}/korvan-package.XXXXXX")
trap 'rm -rf "$work"' EXIT
quiet() {
  "$@" >"$work/step.log" 2>&1 || { cat "$work/step.log"; fail "$*"; }
}
packages=(libkorvan64-1 lib32korvan32-1 libkorvan-dev korvan-tools)
deb() { echo "$dir/${1}_${version}_amd64.deb"; }
for p in "${packages[@]}"; do [ -f "$(deb "$p")" ] || fail "no $(deb "$p"): make package writes it"; done

lib64=usr/lib/x86_64-linux-gnu lib32=usr/lib32 cmakedir=usr/share/cmake/korvan
doc() { printf '%s\n' "usr/share/doc/$1/copyright" "usr/share/doc/$1/changelog.gz" "usr/share/doc/$1/CHANGELOG.md.gz"; }
files_of() {
  case $1 in
    libkorvan64-1) printf '%s\n' $lib64/libkorvan64.so.$major $lib64/libkorvan64.so.$version ;;
    lib32korvan32-1) printf '%s\n' $lib32/libkorvan32.so.$major $lib32/libkorvan32.so.$version ;;
    libkorvan-dev)
      printf '%s\n' usr/include/korvan.h usr/include/korvan.hpp $lib64/libkorvan64.so $lib64/libkorvan64.a \
        $lib64/pkgconfig/korvan64.pc $lib32/libkorvan32.so $lib32/libkorvan32.a usr/share/pkgconfig/korvan32.pc \
        $cmakedir/korvanConfig.cmake $cmakedir/korvanConfigVersion.cmake $cmakedir/korvanWidthCheck.cmake \
        $cmakedir/korvan64Targets.cmake $cmakedir/korvan64Targets-release.cmake $cmakedir/korvan32Targets.cmake \
        $cmakedir/korvan32Targets-release.cmake usr/share/man/man3/korvan.3.gz usr/share/korvan/korvan.supp ;;
    korvan-tools)
      printf '%s\n' usr/bin/korvan-info usr/bin/korvan-info32 usr/share/man/man1/korvan-info.1.gz \
        usr/share/man/man1/korvan-info32.1.gz ;;
  esac
  doc "$1"
}
depends_of() {
  case $1 in
    libkorvan64-1 | lib32korvan32-1) echo "" ;;
    libkorvan-dev) echo "libkorvan64-1 (= $version), lib32korvan32-1 (= $version)" ;;
    korvan-tools) echo "libc6, libstdc++6, libgcc-s1, libc6-i386, lib32stdc++6, lib32gcc-s1" ;;
  esac
}

root=$work/root
for p in "${packages[@]}"; do
  f=$(deb "$p")
  field() { dpkg-deb -f "$f" "$1"; }
  [ "$(field Package)" = "$p" ] || fail "$p: Package: $(field Package)"
  [ "$(field Version)" = "$version" ] || fail "$p: Version: $(field Version)"
  [ "$(field Architecture)" = amd64 ] || fail "$p: Architecture: $(field Architecture)"
  [ "$(field Depends)" = "$(depends_of "$p")" ] || fail "$p: Depends: $(field Depends)"
  rm -rf "$work/control"
  dpkg-deb -e "$f" "$work/control"
  control=$(cd "$work/control" && ls | tr '\n' ' ')
  case $p in
    libkorvan64-1 | lib32korvan32-1)
      [ "$control" = "control md5sums shlibs triggers " ] || fail "$p: control files $control"
      grep -qx "activate-noawait ldconfig" "$work/control/triggers" || fail "$p: no ldconfig trigger"
      name=korvan64; [ "$p" = lib32korvan32-1 ] && name=korvan32
      grep -qx "lib$name $major $p (>= $version)" "$work/control/shlibs" ||
        fail "$p: shlibs does not name lib$name.so.$major: $(cat "$work/control/shlibs")" ;;
    *) [ "$control" = "control md5sums " ] || fail "$p: control files $control" ;;
  esac
  got=$(dpkg-deb -c "$f" | awk '$1 !~ /^d/ { sub(/^\.\//, "", $6); print $6 }' | sort)
  [ "$got" = "$(files_of "$p" | sort)" ] || fail "$p holds other files than promised:
$(diff <(files_of "$p" | sort) <(echo "$got") || true)"
  dpkg-deb -x "$f" "$root"
  cmp -s "$root/usr/share/doc/$p/copyright" <(true) && fail "$p: empty copyright"
done
grep -qF "$(head -1 "$src/LICENSE")" "$root/usr/share/doc/libkorvan-dev/copyright" || fail "the copyright has no license"
readelf -d "$root/$lib64/libkorvan64.so.$version" | grep -q NEEDED && fail "libkorvan64.so needs a library"
readelf -d "$root/$lib32/libkorvan32.so.$version" | grep -q NEEDED && fail "libkorvan32.so needs a library"
echo "packages: ${packages[*]}, their fields, files, shlibs and triggers; no maintainer scripts"

# Installed and removed by dpkg, in a database and a root of their own:
# without maintainer scripts or conffiles, nothing is left behind.
admin=$work/admin inst=$work/inst
mkdir -p "$admin/updates" "$admin/info" "$admin/triggers" "$inst"
touch "$admin/status" "$admin/available"
dpkg_() { dpkg --admindir="$admin" --instdir="$inst" --force-not-root --force-depends --force-script-chrootless "$@"; }
debs=(); for p in "${packages[@]}"; do debs+=("$(deb "$p")"); done
quiet dpkg_ -i "${debs[@]}"
for p in "${packages[@]}"; do
  [ "$(dpkg-query --admindir="$admin" -W -f='${db:Status-Abbrev}' "$p")" = "ii " ] || fail "$p not installed"
done
[ -f "$inst/$lib64/libkorvan64.so.$version" ] || fail "dpkg -i put no library below the root"
quiet dpkg_ -r "${packages[@]}"
for p in "${packages[@]}"; do
  state=$(dpkg-query --admindir="$admin" -W -f='${db:Status-Abbrev}' "$p" 2>/dev/null || true)
  [ -z "$state" ] || [ "$state" = "un " ] || fail "after dpkg -r, $p is in state '$state'"
done
left=$(cd "$inst" && find . \( -type f -o -type l \))
[ -z "$left" ] || fail "dpkg -r left files: $left"
echo "dpkg -i and dpkg -r: installed, then gone without a trace (no rc state)"

got=$(cd "$root" && find . \( -type f -o -type l \) | sed 's|^\./||' | sort)
cmp -s "$root/usr/include/korvan.hpp" "$src/include/korvan.hpp" || fail "the package's korvan.hpp differs"
# Text files name /usr only, never the stage the packages were made in.
stray=$(grep -rlE "korvan-debs\.|$(realpath "$dir")" "$root" || true)
[ -z "$stray" ] || fail "files name the build or staging directory: $stray"
grep -qx "prefix=/usr" "$root/$lib64/pkgconfig/korvan64.pc" || fail "korvan64.pc does not name /usr"
grep -qx "prefix=/usr" "$root/usr/share/pkgconfig/korvan32.pc" || fail "korvan32.pc does not name /usr"

for bits in 64 32; do
  name=korvan$bits libdir=$lib64; [ "$bits" = 32 ] && libdir=$lib32
  class=$(readelf -h "$root/$libdir/lib$name.so.$version" | sed -n 's/.*Class:[[:space:]]*ELF//p')
  [ "$class" = "$bits" ] || fail "lib$name.so is ELF$class in $libdir"
  quiet bash "$src/tests/check_library.sh" "$root/$libdir/lib$name.so.$version" "$map"
  # The packaged library is the package tree's, stripped; the whole check,
  # the instruction levels included, runs on that one.
  built=$dir/package/$bits/lib$name.so.$version
  strip --strip-unneeded --remove-section=.comment --remove-section=.note -o "$work/stripped" "$built"
  cmp -s "$work/stripped" "$root/$libdir/lib$name.so.$version" || fail "lib$name.so is not $built stripped"
  quiet bash "$src/tests/check_library.sh" "$built" "$map"
  quiet bash "$here/check_archive.sh" "$root/$libdir/lib$name.a" "$map"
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
echo "package ok: ${packages[*]}, $(wc -l <<<"$got") files"
