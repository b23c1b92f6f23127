#!/usr/bin/env bash
# Builds the engine and its data kit and plays a bundled example project in
# a fresh working folder: the demo unless another example is named (racing,
# star_catcher). With a display (DISPLAY or WAYLAND_DISPLAY set) it opens a
# window on the game, Esc ends it; otherwise, or with --headless, it runs a
# fixed number of steps without a display and writes the last picture and
# the final state.
#   bash scripts/demo.sh [--headless] [demo|racing|star_catcher]
set -euo pipefail
cd "$(dirname "$0")/.."
headless=no
example=demo
for arg in "$@"; do
  case "$arg" in
    --headless) headless=yes ;;
    --window) headless=no ;;
    *) example="$arg" ;;
  esac
done
if [ ! -f "examples/$example/$example.prj" ]; then
  echo "demo: no example named '$example' (see examples/)" >&2
  exit 2
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  headless=yes
fi
steps=300
[ "$example" = racing ] && steps=1800
bash scripts/build.sh play
work="build/$example"
rm -rf "$work"
build/src/vexor init "$work"
mkdir -p "$work/projects/$example"
cp -r "examples/$example"/. "$work/projects/$example/"
cd "$work"
if [ "$headless" = no ]; then
  echo "demo: playing $example in a window; Esc ends it"
  ../src/vexor run "projects/$example/$example.prj" --window
else
  ../src/vexor run "projects/$example/$example.prj" --headless --steps "$steps" \
    --screenshot screenshot.png --dump-state state.json
  echo "demo: no display, so $example ran headless for $steps steps"
  echo "demo: the picture after the last step is $work/screenshot.png"
  echo "demo: the final state of every element is in $work/state.json"
fi
