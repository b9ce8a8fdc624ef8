#!/usr/bin/env bash
# Builds Mehlora, lays out the example bakery workspace next to the program and starts it there.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
export CCACHE_BASEDIR="$PWD"
cmake -S . -B build-run -G Ninja -DCMAKE_BUILD_TYPE=Release -DMEHLORA_BUILD_TESTS=OFF
ninja -C build-run
program=build-run/program
mkdir -p "$program"
cp build-run/mehlora "$program/"
# Lays out the examples once; prints a fresh password for the demo user every time.
build-run/mehlora-example "$PWD/examples" "$program"
cd "$program"
exec ./mehlora
