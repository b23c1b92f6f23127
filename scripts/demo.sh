#!/usr/bin/env bash
# Builds the engine and plays the bundled demo project in a fresh working
# folder. Headless unless a display is available and --window is given.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
work=build/demo
rm -rf "$work"
build/src/vexor init "$work"
mkdir -p "$work/projects/demo"
cp examples/demo/* "$work/projects/demo/"
cd "$work"
if [ "${1:-}" = "--window" ]; then
  ../src/vexor run projects/demo/demo.prj --window
else
  ../src/vexor run projects/demo/demo.prj --headless --steps 300 --dump-state demo-state.json
fi
if [ "${1:-}" != "--window" ]; then
  echo "demo: the final state of every element is in $work/demo-state.json"
fi
