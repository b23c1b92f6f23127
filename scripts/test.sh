#!/usr/bin/env bash
# Builds everything and runs every test: first the whole test binary built
# with AddressSanitizer and UndefinedBehaviorSanitizer (file readers, brain
# values and string handling must never read or write out of bounds), then
# the release build under CTest, then a short smoke run of every fuzz target
# (clang, libFuzzer) from its seeds.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
source scripts/compiler_cache.sh
cmake -S . -B build-asan -G Ninja -DVEXOR_ASAN=ON -DVEXOR_WERROR=ON -DCMAKE_BUILD_TYPE=Debug "${launcher[@]}" >/dev/null
cmake --build build-asan -j"$(nproc)" --target vexor_tests
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  build-asan/tests/vexor_tests --gtest_brief=1
ctest --test-dir build --output-on-failure -j"$(nproc)"
# A few seconds per target, one target per core, in a corpus folder of its
# own so that the corpora of long runs by hand do not lengthen it.
rm -rf build-fuzz/smoke-corpus
FUZZ_JOBS="$(nproc)" FUZZ_CORPUS=build-fuzz/smoke-corpus bash scripts/fuzz.sh 8
