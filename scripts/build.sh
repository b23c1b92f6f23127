#!/usr/bin/env bash
# Configures and builds the engine, its tests and benchmarks into build/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
source scripts/compiler_cache.sh
cmake -S . -B build -G Ninja -DVEXOR_WERROR=ON "${launcher[@]}" >/dev/null
cmake --build build -j"$(nproc)"
