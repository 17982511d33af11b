#!/usr/bin/env bash
# Writes korvan's Debian packages from the two package trees (configured
# for /usr by make package), in the usual split:
#   libkorvan64-1     libkorvan64.so.1, the x86-64 runtime library
#   lib32korvan32-1   libkorvan32.so.1 in /usr/lib32, the 32-bit one (biarch)
#   libkorvan-dev     headers, the .so links, the static archives, the
#                     pkg-config files, the CMake package, korvan(3)
#   korvan-tools      korvan-info, korvan-info32 and their manual page
# The libraries depend on nothing (they link against nothing); no package
# has a maintainer script: the runtime packages' trigger has ldconfig cache
# them, and nothing is left behind by dpkg -r.
#   make-debs.sh VERSION TREE64 TREE32 OUT_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
version=$1 tree64=$2 tree32=$3 out=$(realpath -m "$4")
major=${version%%.*}
maintainer=${KORVAN_MAINTAINER:-"korvan authors <korvan@example.org>"}
work=$(mktemp -d "${TMPDIR:-/tmp}/korvan-debs.XXXXXX")
trap 'rm -rf "$work"' EXIT
stage=$work/stage
for tree in "$tree64" "$tree32"; do
  DESTDIR=$stage cmake --install "$tree" --prefix /usr >/dev/null
done
lib64=usr/lib/x86_64-linux-gnu lib32=usr/lib32
[ -e "$stage/$lib64/libkorvan64.so.$version" ] && [ -e "$stage/$lib32/libkorvan32.so.$version" ] ||
  { echo "make-debs: the trees do not install to $lib64 and $lib32" >&2; exit 1; }

# Debian's layout: binaries stripped, manual pages compressed (the 32-bit
# tool's page a link to the other's), the upstream changelog beside the
# Debian one.
strip --strip-unneeded --remove-section=.comment --remove-section=.note "$stage"/$lib64/libkorvan64.so.$version \
  "$stage"/$lib32/libkorvan32.so.$version "$stage"/usr/bin/korvan-info "$stage"/usr/bin/korvan-info32
strip --strip-debug "$stage"/$lib64/libkorvan64.a "$stage"/$lib32/libkorvan32.a
rm "$stage/usr/share/man/man1/korvan-info32.1"
gzip -9n "$stage"/usr/share/man/man1/korvan-info.1 "$stage"/usr/share/man/man3/korvan.3
ln -s korvan-info.1.gz "$stage/usr/share/man/man1/korvan-info32.1.gz"
date=$(git -C "$here" log -1 --format=%aD 2>/dev/null || date -R)

# package NAME ARCH SECTION DEPENDS SUMMARY DESCRIPTION PATH...: moves the
# paths (below the stage) into the package and builds it.
package() {
  local name=$1 arch=$2 section=$3 depends=$4 summary=$5 description=$6
  shift 6
  local root=$work/$name
  mkdir -p "$root/DEBIAN" "$root/usr/share/doc/$name"
  for path in "$@"; do
    mkdir -p "$root/$(dirname "$path")"
    mv "$stage/$path" "$root/$path"
  done
  { echo "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/"
    echo "Upstream-Name: korvan"
    echo
    echo "Files: *"
    echo "Copyright: the korvan authors"
    echo "License: MIT"
    sed -e 's/^$/./' -e 's/^/ /' "$here/LICENSE"
  } >"$root/usr/share/doc/$name/copyright"
  { echo "korvan ($version) unstable; urgency=medium"
    echo
    echo "  * korvan $version: see /usr/share/doc/$name/CHANGELOG.md.gz."
    echo
    echo " -- $maintainer  $date"
  } | gzip -9n >"$root/usr/share/doc/$name/changelog.gz"
  gzip -9n <"$here/CHANGELOG.md" >"$root/usr/share/doc/$name/CHANGELOG.md.gz"
  {
    echo "Package: $name"
    echo "Source: korvan"
    echo "Version: $version"
    echo "Architecture: $arch"
    echo "Maintainer: $maintainer"
    echo "Installed-Size: $(du -sk --exclude=DEBIAN "$root" | cut -f1)"
    [ -n "$depends" ] && echo "Depends: $depends"
    [ "$name" = libkorvan64-1 ] && echo "Multi-Arch: same"
    echo "Section: $section"
    echo "Priority: optional"
    echo "Description: $summary"
    fold -s -w 72 <<<"$description" | sed -e 's/ *$//' -e 's/^/ /'
  } >"$root/DEBIAN/control"
  (cd "$root" && find . -type f ! -path './DEBIAN/*' -printf '%P\0' | sort -z | xargs -0 md5sum) \
    >"$root/DEBIAN/md5sums"
  case $name in lib*-1)
    echo "activate-noawait ldconfig" >"$root/DEBIAN/triggers"
    local library=libkorvan64; [ "$name" = lib32korvan32-1 ] && library=libkorvan32
    echo "$library $major $name (>= $version)" >"$root/DEBIAN/shlibs" ;;
  esac
  find "$root" -type d -exec chmod 755 {} +
  dpkg-deb --root-owner-group -Zxz --build "$root" "$out/${name}_${version}_$arch.deb" >/dev/null
  echo "wrote $out/${name}_${version}_$arch.deb"
}

about="korvan exports 38 plain C functions, for x86-64 and 32-bit x86 programs: string functions
whose variants (AVX-512 in the x86-64 library, AVX2, SSE4.2, SSE2, bytes) are chosen on their first call by what the processor
offers, processor identification, division by an invariant divisor, rounding, the MT19937, Mother
and SFMT generators and physical seeds. The libraries link against nothing."
about=$(tr '\n' ' ' <<<"$about")
mkdir -p "$out"
package libkorvan64-1 amd64 libs "" "processor-tuned string and number routines for x86 (x86-64 library)" \
  "$about This package holds the x86-64 shared library." \
  $lib64/libkorvan64.so.$major $lib64/libkorvan64.so.$version
package lib32korvan32-1 amd64 libs "" "processor-tuned string and number routines for x86 (32-bit library)" \
  "$about This package holds the 32-bit shared library, for 32-bit programs on x86-64." \
  $lib32/libkorvan32.so.$major $lib32/libkorvan32.so.$version
package libkorvan-dev amd64 libdevel "libkorvan64-1 (= $version), lib32korvan32-1 (= $version)" \
  "processor-tuned string and number routines for x86 (development files)" \
  "$about This package holds the C header and the C++17 layer, the static archives, the pkg-config files, the CMake package, the manual page korvan(3) and valgrind suppressions." \
  usr/include/korvan.h usr/include/korvan.hpp $lib64/libkorvan64.so $lib64/libkorvan64.a \
  $lib64/pkgconfig/korvan64.pc $lib32/libkorvan32.so $lib32/libkorvan32.a usr/share/pkgconfig/korvan32.pc \
  usr/share/cmake/korvan usr/share/man/man3/korvan.3.gz usr/share/korvan/korvan.supp
package korvan-tools amd64 utils "libc6, libstdc++6, libgcc-s1, libc6-i386, lib32stdc++6, lib32gcc-s1" \
  "what the korvan library sees on this processor" \
  "$about This package holds korvan-info and korvan-info32, which print what korvan64 and korvan32 see on the processor they run on: its level, features, vendor, family, model, name, seed source and the variant each dispatched function binds to." \
  usr/bin/korvan-info usr/bin/korvan-info32 usr/share/man/man1/korvan-info.1.gz usr/share/man/man1/korvan-info32.1.gz

# Whatever the trees install that no package took is a mistake here.
rm -rf "$stage/usr/share/doc/korvan"
left=$(cd "$stage" && find . \( -type f -o -type l \) | sed 's|^\./||')
[ -z "$left" ] || { echo "make-debs: no package holds: $left" >&2; exit 1; }
