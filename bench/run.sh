#!/usr/bin/env bash
# Runs the benchmarks of both builds and writes the report:
#   bench/run.sh BUILD_DIR   (make bench uses build/bench)
# Each build's bench is one process pinned to one processor; it times all
# its rows in interleaved rounds (bench/bench.cpp), so every ratio compares
# routines measured side by side.  The report goes to docs/bench/table.md,
# its headline between the markers in docs/bench/README.md, the plot to
# docs/bench/strings.png, and the raw runs stay in BUILD_DIR.
#   KORVAN_BENCH_CPU      the processor to pin to (default: the last one allowed)
#   KORVAN_BENCH_ROUNDS, KORVAN_BENCH_SAMPLE_US, KORVAN_BENCH_FILTER: bench/bench.cpp
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(dirname "$here")"
out="$1"
py=python3
[ -x /usr/bin/python3 ] && py=/usr/bin/python3  # matplotlib is a Debian package
cpu="${KORVAN_BENCH_CPU:-$("$py" -c 'import os; print(max(os.sched_getaffinity(0)))')}"

for bits in 64 32; do
  echo "running the korvan$bits bench on processor $cpu (log in $out/run-$bits.log)"
  taskset -c "$cpu" "$out/$bits/bench/korvan_bench" >"$out/run-$bits.json" 2>"$out/run-$bits.log"
done
"$py" "$here/report.py" "$out/run-64.json" "$out/run-32.json" "$root"
