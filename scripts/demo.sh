#!/usr/bin/env bash
# Builds the engine and plays a bundled example project in a fresh working
# folder: the demo unless another example is named (racing). Headless unless
# a display is available and --window is given.
#   bash scripts/demo.sh [--window] [demo|racing]
set -euo pipefail
cd "$(dirname "$0")/.."
window=no
example=demo
for arg in "$@"; do
  case "$arg" in
    --window) window=yes ;;
    *) example="$arg" ;;
  esac
done
if [ ! -f "examples/$example/$example.prj" ]; then
  echo "demo: no example named '$example' (see examples/)" >&2
  exit 2
fi
steps=300
[ "$example" = racing ] && steps=1800
bash scripts/build.sh
work="build/$example"
rm -rf "$work"
build/src/vexor init "$work"
mkdir -p "$work/projects/$example"
cp "examples/$example"/*.prj "$work/projects/$example/"
cp "examples/$example"/*.3ds "$work/projects/$example/" 2>/dev/null || true
cd "$work"
if [ "$window" = yes ]; then
  ../src/vexor run "projects/$example/$example.prj" --window
else
  ../src/vexor run "projects/$example/$example.prj" --headless --steps "$steps" --dump-state state.json
  echo "demo: the final state of every element is in $work/state.json"
fi
