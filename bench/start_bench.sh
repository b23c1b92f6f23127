#!/usr/bin/env bash
# Times the start of a run, whole process, with `perf stat -r 5`: the racing
# example and a project of 256 elements whose 200-line brains all differ,
# each run headless for 5 steps. Each is run once first, so the figures are
# for a folder whose working brain copies are already in place.
#   bash bench/start_bench.sh [build/src/vexor]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
vexor="$(realpath "${1:-$root/build/src/vexor}")"
# START_BENCH_KEEP=DIR lays the folders out in DIR and leaves them there.
if [ -n "${START_BENCH_KEEP:-}" ]; then
  work="$START_BENCH_KEEP"
  rm -rf "$work" && mkdir -p "$work"
else
  work="$(mktemp -d)"
  trap 'rm -rf "$work"' EXIT
fi

# The racing example as scripts/demo.sh lays it out.
"$vexor" init "$work/racing" >/dev/null
mkdir -p "$work/racing/projects/racing"
cp "$root"/examples/racing/* "$work/racing/projects/racing/"

# 256 visuals in a grid, each with its own brain: 200 statements whose
# constants differ per element, so no two brains share code.
"$vexor" init "$work/large" >/dev/null
mkdir -p "$work/large/projects/large"
python3 - "$work/large/projects/large/large.prj" <<'PY'
import sys
out = []
out.append(";256 elements, 200-line brains, all different")
out.append("7")
line = ("E{i}|./visuals/default_.v3d|./sounds/null_.wav|-|{x}|0|{z}|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0"
        "|0|0|0|0.5|1|0|0|11|default|0/1|4096/2/50/0/0|0|0|0.3|3|0.3|0|0|0|0|0|0")
for i in range(256):
    out.append(line.format(i=i, x=(i % 16) * 2, z=(i // 16) * 2))
out.append("|1|")
for i in range(256):
    out.append("@%d" % i)
    out += ["var a", "var b", "var c"]
    for k in range(200):
        op = k % 4
        if op == 0:
            out.append("a=a+%d*b-[c/%d]" % (i * 7 + k, k % 13 + 1))
        elif op == 1:
            out.append("b=[a+%d]*[c-%d]" % (k, i))
        elif op == 2:
            out.append("if a>%d" % (i + k))
            out.append("c=c+1")
            out.append("endif")
        else:
            out.append("c=limit(a,%d,%d)" % (-i - k, i + k))
open(sys.argv[1], "w", newline="").write("\r\n".join(out) + "\r\n")
PY

for name in racing large; do
  cd "$work/$name"
  "$vexor" run "projects/$name/$name.prj" --headless --steps 5 >/dev/null
  echo "== $name"
  perf stat -r 5 -e task-clock,page-faults,context-switches "$vexor" run "projects/$name/$name.prj" \
    --headless --steps 5 2>&1 >/dev/null | grep -E "task-clock|page-faults|context|elapsed"
done
