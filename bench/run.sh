#!/usr/bin/env bash
# Builds the benchmarks in release mode and runs each; every line prints a ratio to its baseline.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
# The synchronisation benchmark measures against these two tools.
if ! command -v rsync >/dev/null || ! command -v unison >/dev/null; then
  sudo_cmd=""; [ "$(id -u)" -eq 0 ] || sudo_cmd=sudo
  $sudo_cmd apt-get update -qq && DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq rsync unison
fi
export CCACHE_BASEDIR="$PWD"
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DMEHLORA_BUILD_TESTS=OFF -DMEHLORA_BUILD_BENCH=ON
ninja -C build-bench
# Every benchmark runs, also after one that reports a figure over its limit.
status=0
out=$(mktemp)
for b in build-bench/bench/bench_* build-bench/bench/*/bench_*; do
  [ -f "$b" ] && [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  # What the benchmark before wrote (a 1 GiB update, years of history) goes to disk first, not
  # while this one runs.
  sync
  # A figure over its limit fails the run, whether or not the benchmark ends in failure itself.
  QT_QPA_PLATFORM=offscreen "$b" | tee "$out" || status=1
  if grep -q " OVER" "$out"; then status=1; fi
done
rm -f "$out"
exit $status
