#!/usr/bin/env bash
# Builds Mehlora with its tests and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
export CCACHE_BASEDIR="$PWD"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Debug -DMEHLORA_BUILD_TESTS=ON
ninja -C build
cd build
ctest --output-on-failure -j2
