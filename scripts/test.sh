#!/usr/bin/env bash
# Builds everything and runs every test: first the whole test binary built
# with AddressSanitizer and UndefinedBehaviorSanitizer (file readers, brain
# values and string handling must never read or write out of bounds), then
# the release build under CTest.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
cmake -S . -B build-asan -G Ninja -DVEXOR_ASAN=ON -DVEXOR_WERROR=ON -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build build-asan -j"$(nproc)" --target vexor_tests
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  build-asan/tests/vexor_tests --gtest_brief=1
ctest --test-dir build --output-on-failure -j"$(nproc)"
