#!/usr/bin/env bash
# korvan inside another project: through add_subdirectory (x86-64, and with
# -m32), and through README.md's FetchContent snippet as written.  Each user project links the
# consumer with the shared library and with the static archive and compares
# their output with expected.txt.
#   subproject_test.sh SOURCE_DIR CC CXX CMAKE
set -euo pipefail
src=$1 cc=$2 cxx=$3 cmake=$4
here=$src/tests/install
work=$(mktemp -d "${TMPDIR:-/tmp}/korvan-subproject.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
quiet() {
  "$@" >"$work/step.log" 2>&1 || { cat "$work/step.log"; fail "$*"; }
}
jobs=${JOBS:-4}
for way in add_subdirectory:64 add_subdirectory:32; do
  via=${way%:*} bits=${way#*:} tree=$work/${way/:/_}
  flags=""; [ "$bits" = 32 ] && flags=-m32
  quiet env CC="$cc" CXX="$cxx" CFLAGS="$flags" CXXFLAGS="$flags" \
    "$cmake" -S "$here/subproject" -B "$tree" -DKORVAN_SOURCE_DIR="$src"
  quiet "$cmake" --build "$tree" -j "$jobs"
  expected=$(sed "s/@BITS@/$bits/" "$here/expected.txt")
  for user in shared_user static_user; do
    out=$("$tree/$user") || fail "$via, $bits-bit: $user failed"
    [ "$out" = "$expected" ] || fail "$via, $bits-bit: $user printed:
$out"
  done
  readelf -d "$tree/static_user" | grep -q 'NEEDED.*libkorvan' && fail "$via: static_user needs a libkorvan"
  "$tree/hpp_user" 3 1 | grep -qE '^rolls: [1-6] [1-6] [1-6]$' || fail "$via, $bits-bit: hpp_user"
  echo "$via ($bits-bit): korvan::korvan, korvan::korvan_static, korvan::cxx and the width-named targets, no tests or tools"
done

# README.md's FetchContent snippet as written, in a project that has
# korvan's tree in third_party/korvan.
app=$work/fetch_app
mkdir -p "$app/third_party"
ln -s "$src" "$app/third_party/korvan"
cp "$here/consumer.c" "$app/"
snippet=$(awk '/^### As a CMake subproject/ { s = 1 } s && /^```cmake$/ { b = 1; next } b && /^```$/ { exit }
               b { print }' "$src/README.md")
grep -q FetchContent_MakeAvailable <<<"$snippet" || fail "README.md's subproject section has no FetchContent snippet"
printf 'cmake_minimum_required(VERSION 3.20)\nproject(app LANGUAGES C CXX)\nadd_executable(app consumer.c)\n%s\n' \
  "$snippet" >"$app/CMakeLists.txt"
quiet env CC="$cc" CXX="$cxx" "$cmake" -S "$app" -B "$app/build"
quiet "$cmake" --build "$app/build" -j "$jobs" --target app
out=$("$app/build/app") || fail "README's FetchContent snippet: app failed"
[ "$out" = "$(sed "s/@BITS@/64/" "$here/expected.txt")" ] || fail "README's FetchContent snippet: app printed:
$out"
echo "README.md's FetchContent snippet builds and links as written"

# The other width's name in a 64-bit project is refused at configure time.
status=0
env CC="$cc" "$cmake" -S "$here/wrong_width" -B "$work/wrong" -DKORVAN_SOURCE_DIR="$src" \
  -DKORVAN_WRONG=korvan::korvan32_static >"$work/wrong.log" 2>&1 || status=$?
[ "$status" != 0 ] && grep -q "links korvan::korvan32_static, the 32-bit library" "$work/wrong.log" ||
  fail "a subproject's korvan::korvan32_static in a 64-bit project was not refused: $(cat "$work/wrong.log")"
echo "add_subdirectory: korvan::korvan32_static in a 64-bit project refused at configure time"
