#!/usr/bin/env bash
# Installs the given build trees into one temporary prefix, as `make install`
# does, checks what landed there, and builds the consumers against the
# installed copy only: consumer.c through pkg-config, consumer.cpp through
# find_package (korvan::cxx and korvan::korvan_static, which take the width
# of the project), each for every installed build (-m32 for korvan32), with
# the shared library and with the static archive.  Then stages one tree below
# DESTDIR and checks that nothing names the stage, and uninstalls.
#
#   install_test.sh SOURCE_DIR VERSION CC CXX CMAKE BUILD_TREE...
set -euo pipefail
src=$1 version=$2 cc=$3 cxx=$4 cmake=$5
shift 5
major=${version%%.*}
here=$src/tests/install
work=$(mktemp -d "${TMPDIR:-/tmp}/korvan-install.XXXXXX")
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
fail() { echo "FAIL: $*"; exit 1; }
# Runs a command with its output kept aside, shown only when it fails.
quiet() {
  "$@" >"$work/step.log" 2>&1 || { cat "$work/step.log"; fail "$*"; }
}
cache() { sed -n "s/^$2:[A-Z]*=//p" "$1/CMakeCache.txt"; }

builds=() bits_of=() libdir_of=() pcdir_of=() map_of=()
expected_files=(include/korvan.h include/korvan.hpp share/korvan/korvan.supp
                share/doc/korvan/LICENSE share/doc/korvan/CHANGELOG.md share/man/man3/korvan.3)
for tree in "$@"; do
  [ -f "$tree/CMakeCache.txt" ] || fail "$tree is not a configured build tree"
  bits=$(cache "$tree" KORVAN_BITS) libdir=$(cache "$tree" CMAKE_INSTALL_LIBDIR)
  cmakedir=$(cache "$tree" KORVAN_INSTALL_CMAKEDIR) pcdir=$(cache "$tree" KORVAN_PKGCONFIG_DIR)
  name=korvan$bits
  [ -e "$tree/lib$name.so" ] || fail "$tree holds no lib$name.so: build it first (make build)"
  quiet "$cmake" --install "$tree" --prefix "$prefix"
  builds+=("$name") bits_of+=("$bits") libdir_of+=("$libdir") pcdir_of+=("$pcdir") map_of+=("$tree/korvan.map")
  info=bin/korvan-info; [ "$bits" = 32 ] && info=bin/korvan-info32
  expected_files+=("$info" "share/man/man1/${info#bin/}.1" "$pcdir/$name.pc" "$libdir/lib$name.a"
                   "$libdir/lib$name.so" "$libdir/lib$name.so.$major" "$libdir/lib$name.so.$version"
                   "$cmakedir/${name}Targets.cmake" "$cmakedir/${name}Targets-release.cmake"
                   "$cmakedir/korvanConfig.cmake" "$cmakedir/korvanConfigVersion.cmake"
                   "$cmakedir/korvanWidthCheck.cmake")
done

# Exactly the files each build promises, nothing more (a test framework's or
# an internal library's install rules would show here).
installed=$(cd "$prefix" && find . \( -type f -o -type l \) | sed 's|^\./||' | sort)
wanted=$(printf '%s\n' "${expected_files[@]}" | sort -u)
[ "$installed" = "$wanted" ] || fail "installed files differ from the promised ones:
$(diff <(echo "$wanted") <(echo "$installed") || true)"
for f in include/korvan.h include/korvan.hpp LICENSE:share/doc/korvan/LICENSE; do
  cmp -s "$prefix/${f#*:}" "$src/${f%:*}" || fail "installed ${f#*:} is not ${f%:*}"
done

# Installed into /usr/local, the default, both .pc files lie on pkg-config's
# own search path: no PKG_CONFIG_PATH needed, for 32-bit builds either.
pc_path=$(pkg-config --variable pc_path pkg-config)
for i in "${!builds[@]}"; do
  case ":$pc_path:" in
    *":/usr/local/${pcdir_of[$i]}:"*) ;;
    *) fail "${builds[$i]}.pc goes to /usr/local/${pcdir_of[$i]}, not on pkg-config's path $pc_path" ;;
  esac
done

for i in "${!builds[@]}"; do
  name=${builds[$i]} bits=${bits_of[$i]} libdir=$prefix/${libdir_of[$i]}
  m32=(); [ "$bits" = 32 ] && m32=(-m32)
  expected=$(sed "s/@BITS@/$bits/" "$here/expected.txt")

  # The real file, its SONAME link, the development link.
  [ -f "$libdir/lib$name.so.$version" ] && [ ! -L "$libdir/lib$name.so.$version" ] ||
    fail "lib$name.so.$version is not a file"
  [ "$(readlink "$libdir/lib$name.so.$major")" = "lib$name.so.$version" ] ||
    fail "lib$name.so.$major does not link to lib$name.so.$version"
  [ "$(readlink "$libdir/lib$name.so")" = "lib$name.so.$major" ] ||
    fail "lib$name.so does not link to lib$name.so.$major"
  quiet bash "$src/tests/check_library.sh" "$libdir/lib$name.so.$version" "${map_of[$i]}"
  quiet bash "$here/check_archive.sh" "$libdir/lib$name.a" "${map_of[$i]}"

  info=$prefix/bin/korvan-info; [ "$bits" = 32 ] && info=$prefix/bin/korvan-info32
  class=$(readelf -h "$info" | sed -n 's/.*Class:[[:space:]]*ELF//p')
  [ "$class" = "$bits" ] || fail "$(basename "$info") is ELF$class, not ELF$bits"
  quiet "$info"

  # C99 through pkg-config, as its user would type it.
  export PKG_CONFIG_PATH=$prefix/${pcdir_of[$i]}
  pc_version=$(pkg-config --modversion "$name")
  [ "$pc_version" = "$version" ] || fail "$name.pc has version $pc_version"
  read -ra cflags <<<"$(pkg-config --cflags "$name")"
  read -ra libs <<<"$(pkg-config --libs "$name")"
  quiet "$cc" -std=c99 -Wall -Wextra -pedantic -Werror "${m32[@]}" "${cflags[@]}" \
    "$here/consumer.c" -o "$work/c_$name" "${libs[@]}"
  readelf -d "$work/c_$name" | grep -q "NEEDED.*\[lib$name.so.$major\]" ||
    fail "the C consumer does not need lib$name.so.$major"
  out=$(LD_LIBRARY_PATH=$libdir "$work/c_$name") || fail "the C consumer of $name failed"
  [ "$out" = "$expected" ] || fail "the C consumer of $name printed:
$out
expected:
$expected"

  # Fully static, the archive and the C library: pkg-config --static.
  read -ra static_libs <<<"$(pkg-config --static --libs "$name")"
  quiet "$cc" -std=c99 -static "${m32[@]}" "${cflags[@]}" "$here/consumer.c" -o "$work/static_$name" \
    "${static_libs[@]}"
  readelf -d "$work/static_$name" 2>/dev/null | grep -q NEEDED && fail "the static consumer of $name needs libraries"
  out=$("$work/static_$name") || fail "the static consumer of $name failed"
  [ "$out" = "$expected" ] || fail "the static consumer of $name printed:
$out"
  unset PKG_CONFIG_PATH

  # C++ through find_package; CMake's own run path finds the library.
  quiet env CXX="$cxx" CXXFLAGS="${m32[*]}" "$cmake" -S "$here/cxx" -B "$work/cxx_$name" \
    -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_BUILD_TYPE=Release
  quiet "$cmake" --build "$work/cxx_$name"
  for consumer in consumer_cxx consumer_static; do
    out=$("$work/cxx_$name/$consumer") || fail "the C++ $consumer of $name failed"
    [ "$out" = "$expected" ] || fail "the C++ $consumer of $name printed:
$out
expected:
$expected"
  done
  readelf -d "$work/cxx_$name/consumer_static" | grep -q 'NEEDED.*libkorvan' &&
    fail "consumer_static needs a libkorvan"
  echo "$name: installed, consumed from C99 (pkg-config, also --static) and C++ (find_package, shared and static)"
done

# A 64-bit project that links the 32-bit library is stopped at configure
# time, by a message that says so.
if [[ " ${builds[*]} " == *" korvan32 "* ]]; then
  status=0
  env CC="$cc" "$cmake" -S "$here/wrong_width" -B "$work/wrong" -DCMAKE_PREFIX_PATH="$prefix" \
    -DKORVAN_WRONG=korvan::korvan32 >"$work/wrong.log" 2>&1 || status=$?
  [ "$status" != 0 ] && grep -q "links korvan::korvan32, the 32-bit library" "$work/wrong.log" ||
    fail "linking korvan::korvan32 into a 64-bit project was not refused: $(cat "$work/wrong.log")"
  echo "find_package(korvan): korvan::korvan32 in a 64-bit project refused at configure time"
fi

# README.md's quick start, as a new user takes it: within its first 60
# lines, its C program through its pkg-config line and its C++ program
# through its CMake lines, against this install.
quick=$(awk '/^## Quick start/ { q = 1 } /^## / && !/Quick start/ && q { exit } q { print NR ": " $0 }' "$src/README.md")
last=$(tail -1 <<<"$quick" | cut -d: -f1)
[ "${last:-999}" -le 60 ] || fail "README.md's quick start ends at line $last, past the first 60"
block() {  # the fenced blocks of language $1 in the quick start
  sed 's/^[0-9]*: //' <<<"$quick" | awk -v lang="$1" '$0 == "```" lang { b = 1; next } b && /^```$/ { b = 0 } b { print }'
}
mkdir -p "$work/quick"
block c >"$work/quick/hello.c"
block cpp >"$work/quick/dice.cpp"
{ printf 'cmake_minimum_required(VERSION 3.20)\nproject(quick C CXX)\n'; block cmake; } >"$work/quick/CMakeLists.txt"
compile=$(block sh | grep '^cc hello.c')
[ -n "$compile" ] || fail "README.md's quick start has no 'cc hello.c' line"
(cd "$work/quick" && PKG_CONFIG_PATH=$prefix/${pcdir_of[0]} LD_LIBRARY_PATH=$prefix/${libdir_of[0]} \
  bash -c "$compile" >out 2>&1) || fail "README's '$compile': $(cat "$work/quick/out")"
grep -q '^-8$' "$work/quick/out" || fail "README's hello printed: $(cat "$work/quick/out")"
quiet env CXX="$cxx" "$cmake" -S "$work/quick" -B "$work/quick/build" -DCMAKE_PREFIX_PATH="$prefix"
quiet "$cmake" --build "$work/quick/build"
out=$("$work/quick/build/dice") || fail "README's dice failed"
grep -qE '^[1-6] [1-6] [1-6] [1-6] [1-6] $' <<<"$(head -1 <<<"$out")" && [ "$(tail -1 <<<"$out")" = 0 ] ||
  fail "README's dice printed: $out"
echo "README.md's quick start (lines 1-$last): hello.c through pkg-config, dice.cpp through korvan::cxx"

# The manual pages, as man finds them below the prefix.
for page in 1:korvan-info 1:korvan-info32 3:korvan; do
  sect=${page%:*} name=${page#*:}
  [ -e "$prefix/share/man/man$sect/$name.$sect" ] || continue
  out=$(MANPATH=$prefix/share/man MANWIDTH=80 man "$sect" "$name" 2>&1) || fail "man $sect $name: $out"
  grep -q "^NAME" <<<"$out" && grep -qE "(^| )$name[ ,]" <<<"$out" || fail "man $sect $name shows: $out"
done
echo "man korvan-info, man korvan-info32 and man 3 korvan show their pages"

quiet "$cmake" -S "$here/package_probe" -B "$work/probe" -DCMAKE_PREFIX_PATH="$prefix" \
  "-DKORVAN_PROBE_BUILDS=$(IFS=';'; echo "${builds[*]}")" -DKORVAN_PROBE_VERSION="$version" \
  -DKORVAN_PROBE_PREFIX="$prefix"
echo "find_package(korvan): version $version, targets ${builds[*]/#/korvan::}"

# Staged below DESTDIR, the files name the final prefix, not the stage.
stage=$work/stage final=/opt/korvan-stage-test
tree=$1 name=${builds[0]} libdir=${libdir_of[0]}
DESTDIR=$stage quiet "$cmake" --install "$tree" --prefix "$final"
[ -f "$stage$final/$libdir/lib$name.so.$version" ] || fail "DESTDIR: no library below the stage"
grep -qx "prefix=$final" "$stage$final/$libdir/pkgconfig/$name.pc" ||
  fail "DESTDIR: $name.pc does not name $final"
grep -rqF "$stage" "$stage" &&
  fail "DESTDIR: installed files name the stage: $(grep -rlF "$stage" "$stage")"
[ -e "$final" ] && fail "DESTDIR: $final was written outside the stage"
echo "DESTDIR stages ${builds[0]} without naming the stage"

# make uninstall takes away every file make install put there, also below
# DESTDIR, and nothing else.
touch "$prefix/include/users-own.h"
quiet "$src/tools/uninstall.sh" "$cmake" "$prefix" "$@"
left=$(cd "$prefix" && find . \( -type f -o -type l \) | sed 's|^\./||')
[ "$left" = include/users-own.h ] || fail "uninstall left or took: ${left:-nothing at all}"
[ -e "$prefix/share/cmake/korvan" ] && fail "uninstall left share/cmake/korvan"
DESTDIR=$stage quiet "$src/tools/uninstall.sh" "$cmake" "$final" "$tree"
left=$(find "$stage" \( -type f -o -type l \))
[ -z "$left" ] || fail "uninstall below DESTDIR left $left"
echo "uninstall removes what install wrote, below a prefix and below DESTDIR"
echo "install ok"
