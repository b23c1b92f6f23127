#!/usr/bin/env bash
# Configures and builds into build/: the engine, its data kit, its tests and
# benchmarks; with "play", only the engine and its data kit, as fast as a
# first start can be (no tests, and no SSE2 span loops, which the engine
# draws with only when asked). A later full build compiles just what is
# missing.
#   bash scripts/build.sh [play]
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${1:-}" = play ]; then
  bash scripts/install-deps.sh play
  options=(-DVEXOR_TESTS=OFF -DVEXOR_SPAN_BLOCKS=avx2)
  targets=(--target vexor vexor_kit)
else
  bash scripts/install-deps.sh
  options=(-DVEXOR_TESTS=ON "-DVEXOR_SPAN_BLOCKS=sse2;avx2")
  targets=()
fi
source scripts/compiler_cache.sh
# Optimised with line tables and function names (-g1): enough for
# backtraces and profiles, and a quarter less compiling than full debug
# information, which a Debug tree of one's own has.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVEXOR_WERROR=ON \
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" \
  "${launcher[@]}" "${options[@]}" >/dev/null
cmake --build build -j"$(nproc)" "${targets[@]}"
