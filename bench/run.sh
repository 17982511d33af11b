#!/usr/bin/env bash
# Runs the benchmarks of both builds and writes the table and the plot:
#   bench/run.sh BUILD_DIR   (make bench uses build/bench)
# The 64-bit binary runs twice: once with the C library at its own choice of
# string variants, once with AVX2 masked off (glibc.cpu.hwcaps=-AVX2), which
# makes it bind its SSE4.2 variants; gdb with the C library's symbols names
# the variants each run bound.  Each row runs $reps times, the repetitions
# of all rows shuffled together, and the report keeps each row's best: on a
# shared machine a neighbour's load only ever adds time, and the shuffle
# keeps a busy minute from landing on all repetitions of one row.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
out="$1"
b64="$out/64/bench/korvan_bench"
b32="$out/32/bench/korvan_bench32"
sse42_tunable="glibc.cpu.hwcaps=-AVX2"
reps="${KORVAN_BENCH_REPETITIONS:-5}"
min_time="${KORVAN_BENCH_MIN_TIME:-0.03}"

libc_variants() {  # names the variants bound under the given GLIBC_TUNABLES
  local libc cmds
  libc="$(ldd "$out/64/bench/libc_variants" | awk '/libc\.so/ {print $3}')"
  cmds="$(mktemp)"
  GLIBC_TUNABLES="$1" "$out/64/bench/libc_variants" >"$cmds"
  if command -v gdb >/dev/null; then
    gdb -q -batch -x "$cmds" "$libc" 2>/dev/null | paste - - | awk '{print $1, $2}'
  fi
  rm -f "$cmds"
}

echo "C library variants, default:         $(libc_variants "" | tr '\n' ' ')"
libc_variants "" >"$out/libc-default.txt"
echo "C library variants, $sse42_tunable: $(libc_variants "$sse42_tunable" | tr '\n' ' ')"
libc_variants "$sse42_tunable" >"$out/libc-sse42.txt"

echo "running $b64 (korvan and the C library at its default; log in $out/run-default.log)"
"$b64" --benchmark_enable_random_interleaving=true --benchmark_repetitions="$reps" --benchmark_min_time="$min_time" \
  --benchmark_out="$out/run-default.json" --benchmark_out_format=json >"$out/run-default.log" 2>&1
echo "running $b64 again with GLIBC_TUNABLES=$sse42_tunable (the C library's SSE4.2 variants)"
GLIBC_TUNABLES="$sse42_tunable" "$b64" --benchmark_enable_random_interleaving=true --benchmark_filter='/glibc/' --benchmark_repetitions="$reps" \
  --benchmark_min_time="$min_time" --benchmark_out="$out/run-sse42.json" --benchmark_out_format=json \
  >"$out/run-sse42.log" 2>&1
echo "running $b32 (the 32-bit build)"
"$b32" >"$out/run-32.json"

objdump -d --no-show-raw-insn --disassemble=Kx_strcmp "$out/64/libkorvan64.so" \
  | awk '/<Kx_strcmp>:/ {on=1; next} on && NF && !/nop/' >"$out/export-body.txt"
# matplotlib is a Debian package: the system interpreter has it.
py=python3
[ -x /usr/bin/python3 ] && py=/usr/bin/python3
"$py" "$here/report.py" "$out"
