#!/usr/bin/env bash
# Builds everything and runs every test: the release build under CTest, then
# the whole test binary built with AddressSanitizer and
# UndefinedBehaviorSanitizer (file readers, brain values and string handling
# must never read or write out of bounds), then a short smoke run of every
# fuzz target (clang, libFuzzer) from its seeds.
#
# The sanitized test binary and the fuzz targets share one clang build,
# build-fuzz/: the engine is compiled once with both sanitizers and fuzzing
# coverage, and the tests link it without libFuzzer's driver.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
source scripts/sanitized_build.sh
configure_sanitized_build
cmake --build build-fuzz -j"$(nproc)" --target vexor_tests vexor_fuzz

ctest --test-dir build --output-on-failure -j"$(nproc)"

# The sanitized tests run in one shard per core; each shard prints its own
# summary and a failed test fails the run.
shards=$(nproc)
pids=()
for ((i = 0; i < shards; i++)); do
  GTEST_TOTAL_SHARDS=$shards GTEST_SHARD_INDEX=$i \
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    build-fuzz/tests/vexor_tests --gtest_brief=1 >"build-fuzz/tests/shard-$i.log" 2>&1 &
  pids+=($!)
done
failed=0
for ((i = 0; i < shards; i++)); do
  status=0
  wait "${pids[$i]}" || status=$?
  echo "sanitized tests, shard $((i + 1)) of $shards (exit $status):"
  if [ "$status" -ne 0 ]; then
    cat "build-fuzz/tests/shard-$i.log"
    failed=1
  else
    tail -n 3 "build-fuzz/tests/shard-$i.log"
  fi
done
[ "$failed" -eq 0 ]

# A few seconds per target, one target per core, in a corpus folder of its
# own so that the corpora of long runs by hand do not lengthen it.
rm -rf build-fuzz/smoke-corpus
FUZZ_JOBS="$(nproc)" FUZZ_CORPUS=build-fuzz/smoke-corpus bash scripts/fuzz.sh 8
