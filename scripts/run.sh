#!/usr/bin/env bash
# Builds the game (and the benchmarks) and starts the console in local mode with the bundled tables.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
build=${BUILD_DIR:-build/release}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)"
exec "$build/host/idlepark" --assets "$PWD/assets" "$@"
