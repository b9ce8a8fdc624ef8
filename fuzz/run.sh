#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for the given number of seconds (default 60),
# one after the other: `fuzz/run.sh [seconds] [target ...]` (default: every target).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for source in fuzz/*.cpp; do targets+=("$(basename "$source" .cpp)"); done
fi
bash scripts/deps.sh
command -v clang++ >/dev/null || { sudo_cmd=""; [ "$(id -u)" -eq 0 ] || sudo_cmd=sudo; $sudo_cmd apt-get install -y -qq clang; }
export CCACHE_BASEDIR="$PWD"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DMEHLORA_CORE_ONLY=ON -DMEHLORA_BUILD_TESTS=OFF -DMEHLORA_BUILD_FUZZ=ON
ninja -C build-fuzz "${targets[@]/#/fuzz_}"
for target in "${targets[@]}"; do
  corpus="build-fuzz/corpus-$target"
  mkdir -p "$corpus"
  seeds="fuzz/seeds/$target"
  [ -d "$seeds" ] && cp "$seeds"/* "$corpus/" 2>/dev/null || true
  [ "$target" = recipe_reader ] && cp examples/KW-Rezepte/*/*.mlr "$corpus/" 2>/dev/null || true
  echo "== fuzz_$target for ${seconds}s"
  ASAN_OPTIONS=detect_leaks=0 "build-fuzz/fuzz/fuzz_$target" -max_total_time="$seconds" -max_len=8192 \
    -rss_limit_mb=4096 -artifact_prefix="build-fuzz/$target-" "$corpus" 2>&1 | tail -n 3
done
