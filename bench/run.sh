#!/usr/bin/env bash
# Builds the benchmarks in release mode and runs each; every line prints a ratio to its baseline.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
export CCACHE_BASEDIR="$PWD"
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DMEHLORA_BUILD_TESTS=OFF -DMEHLORA_BUILD_BENCH=ON
ninja -C build-bench
for b in build-bench/bench/bench_* build-bench/bench/*/bench_*; do
  [ -f "$b" ] && [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  QT_QPA_PLATFORM=offscreen "$b"
done
