#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# No include may go up the layer order unless it is a listed exception.
bash scripts/check_includes.sh
build=${BUILD_DIR:-build/test}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DIDLEPARK_SANITIZE=ON -DIDLEPARK_UNITY=ON -DIDLEPARK_UNITY_TESTS=ON >/dev/null
cmake --build "$build" -j "$(nproc)"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"

# The fuzz targets, in a clang build of their own, each for a bounded time on a corpus seeded from the
# shipped assets. A finding fails the test command; its input is kept in the fuzz build folder.
if ! command -v clang++ >/dev/null 2>&1; then
  echo "fuzz targets skipped: clang++ is not installed"
  exit 0
fi
if ! echo 'extern "C" int LLVMFuzzerTestOneInput(const char*, unsigned long) { return 0; }' |
    clang++ -x c++ -fsanitize=fuzzer -o /dev/null - 2>/dev/null; then
  echo "fuzz targets skipped: clang++ has no libFuzzer runtime"
  exit 0
fi
fuzz_build=${FUZZ_BUILD_DIR:-build/fuzz}
fuzz_seconds=${FUZZ_SECONDS:-20}
CC=clang CXX=clang++ cmake -S . -B "$fuzz_build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DIDLEPARK_FUZZ=ON \
  -DIDLEPARK_TESTS=OFF -DIDLEPARK_BENCH=OFF >/dev/null
cmake --build "$fuzz_build" -j "$(nproc)" --target fuzz_tables fuzz_clock fuzz_template fuzz_frame
corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
mkdir -p "$corpus/tables" "$corpus/clock" "$corpus/template" "$corpus/frame"
cp assets/Assets/HotUpdate/Tables/*.csv "$corpus/tables/"
find assets -name '*.prefab' -exec cp {} "$corpus/template/" \;
i=0
for t in "2026/12/27 20:41:05" "2026-1-2T3:04" "2026/02/29 23:59:59.999" "1970/01/01 00:00:00" "9999/12/31 23:59"; do
  printf '%s' "$t" >"$corpus/clock/seed$((i++))"
done
# Received frames: the header alone, a record with its body, bytes behind the length, a short one.
printf '\x00\x00\x00\x12\x00\x00\x00\x68\x00\x01\x00\x00\x00\x0c\x00\x00\x00\x03' >"$corpus/frame/seed0"
printf '\x00\x00\x00\x1a\x00\x00\x05\x7a\x00\x01\x00\x00\x00\x0c\x00\x00\x00\x03\x0a\x06\x08\x01\x10\x01\x18\x01' >"$corpus/frame/seed1"
printf '\x00\x00\x00\x14\x00\x00\x00\xcd\x00\x01\x00\x00\x00\x0c\x00\x00\x00\x03\x08\x07\xff\xff' >"$corpus/frame/seed2"
printf '\x00\x00\x00\x12\x00\x00' >"$corpus/frame/seed3"
artifacts="$fuzz_build/findings"
mkdir -p "$artifacts"
for target in tables clock template frame; do
  echo "fuzz_$target: ${fuzz_seconds} s"
  if ! "$fuzz_build/tests/fuzz/fuzz_$target" -max_total_time="$fuzz_seconds" -max_len=4096 -timeout=10 \
      -rss_limit_mb=4096 -print_funcs=0 -print_final_stats=1 -artifact_prefix="$artifacts/fuzz_$target-" "$corpus/$target" \
      >"$artifacts/fuzz_$target.log" 2>&1; then
    tail -n 60 "$artifacts/fuzz_$target.log"
    echo "fuzz_$target found a fault; the input is in $artifacts"
    exit 1
  fi
  grep -E "^stat::number_of_executed_units|^#[0-9]+.*DONE" "$artifacts/fuzz_$target.log" | tail -n 1 || true
done
