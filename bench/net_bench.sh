#!/usr/bin/env bash
# Network play between two engine processes on the loopback address, both
# headless on the real clock: a project of 256 elements that share every
# synchronisation group (movement, position, rotation change, rotation, the
# on and visible bits, the animation frame), in two layouts: the host drives
# all 256, or host and client drive 128 each. The client runs 240 steps (8 s).
#
# Measured over the client's steps 60 to its end, from the trace both
# processes write (VEXOR_NET_TRACE, times on CLOCK_MONOTONIC):
# - bytes per second each way: the game messages handed to the session, what
#   the session handed to ENet (with its relay framing and control traffic),
#   and ENet's datagram payloads (with its own headers, acknowledgements and
#   keep-alives), also with 28 bytes of IP and UDP headers per datagram;
# - the delay from a change on the host to the client: the host's control
#   brain writes its step count into a shared global every step; "arrival"
#   is the client's receive thread taking the first message carrying that
#   step or a later one, "applied" the end of the client's first step that
#   sees it; "in flight" is from the step whose value a message carries to
#   its arrival;
# - the logic steps per second each process kept.
#   bash bench/net_bench.sh [build/src/vexor]
# NET_BENCH_KEEP=DIR lays the folders out in DIR and leaves them there.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
vexor="$(realpath "${1:-$root/build/src/vexor}")"
client_steps="${NET_BENCH_STEPS:-240}"
if [ -n "${NET_BENCH_KEEP:-}" ]; then
  work="$NET_BENCH_KEEP"
  rm -rf "$work" && mkdir -p "$work"
else
  work="$(mktemp -d)"
  trap 'rm -rf "$work"' EXIT
fi

# The shared global that carries the host's step count.
traced=100

# Both layouts' projects, and two ports nothing listens on at the moment of
# asking, from one start of Python (which is slow to start on a busy machine).
python3 - "$work" "$traced" >"$work/ports" <<'PY'
import socket, sys
work, traced = sys.argv[1], int(sys.argv[2])
sync = 0x733  # every group: 0x1 0x2 0x10 0x20 0x100 0x200 0x400
for name, split in (("all", 0), ("half", 1)):
    out = [";Network benchmark: 256 elements, every group shared", "256"]
    for i in range(256):
        machine = 1 if split and i >= 128 else 0
        vx = 0.25 + (i % 7) * 0.05
        spin = 5 + i % 11
        out.append(
            "E{i}|./visuals/default_.v3d|./sounds/null_.wav|-|{x}|0|{z}|0|0|0|0|{ry}|0|0|0|0|{vx}|0|0|0|0|0|0|{spin}|{spin}"
            "|0|0|0|0|0|0|0.5|1|0|0|11|default|0/1|4096/2/50/0/0|0|0|0.3|3|0.3|0|0|{sync}|{machine}|0|0".format(
                i=i, x=(i % 16) * 2, z=(i // 16) * 2, ry=i, vx=vx, spin=spin, sync=sync, machine=machine))
    out.append("|1|%d" % traced)
    # Element 0 also runs the control part: the client takes machine number
    # 1, the host writes its step count into the shared global, and every
    # machine calls global_set so that the client's copy of it is refreshed.
    out += ["@0", "var steps", "steps=steps+1", "if host()=0", "machine_number_set(1)", "endif",
            "global_set(2000,steps)", "if host()<>0", "global_set(%d,steps)" % traced, "endif",
            "velocity_update(element)", "spin_update(element)"]
    for i in range(1, 256):
        out += ["@%d" % i, "velocity_update(element)", "spin_update(element)"]
    open("%s/%s.prj" % (work, name), "w", newline="").write("\r\n".join(out) + "\r\n")
sockets = [socket.socket(socket.AF_INET, socket.SOCK_DGRAM) for _ in range(2)]
for s in sockets:
    s.bind(("127.0.0.1", 0))
print(" ".join(str(s.getsockname()[1]) for s in sockets))
PY
read -r port_all port_half <"$work/ports"

lay_out() {  # DIR LAYOUT MODE PORT
  local dir="$1"
  "$vexor" init "$dir" >/dev/null
  mkdir -p "$dir/projects/bench"
  cp "$work/$2.prj" "$dir/projects/bench/bench.prj"
  printf '\r\n' >"$dir/netmode.ini"
  # A host looks for the session once before it creates it.
  local timeout=10
  [ "$3" = 0 ] && timeout=1
  printf '[Settings]\r\nConnection=1\r\nIPAddress=127.0.0.1\r\nPortNumber=%s\r\nMode=%s\r\nTimeout=%s\r\nSessionName=bench\r\nPlayerName=p%s\r\n' \
    "$4" "$3" "$timeout" "$3" >"$dir/network.ini"
}

run_pair() {  # LAYOUT PORT
  local name="$1" port="$2" started=$SECONDS
  lay_out "$work/$name/host" "$name" 0 "$port"
  lay_out "$work/$name/client" "$name" 1 "$port"
  # The host outlasts the client by about two seconds, so it stays host.
  (cd "$work/$name/host" && VEXOR_NET_TRACE=trace.log VEXOR_NET_TRACE_GLOBAL=$traced \
    "$vexor" run projects/bench/bench.prj --headless --steps $((client_steps + 45)) >run.log 2>&1) &
  local host_pid=$!
  sleep 0.5
  (cd "$work/$name/client" && VEXOR_NET_TRACE=trace.log VEXOR_NET_TRACE_GLOBAL=$traced \
    "$vexor" run projects/bench/bench.prj --headless --steps "$client_steps" >run.log 2>&1)
  wait "$host_pid"
  echo "  $name: both processes done in $((SECONDS - started)) s"
}

echo "network benchmark: two vexor processes on 127.0.0.1, 256 elements, every group shared"
run_pair all "$port_all"
run_pair half "$port_half"
python3 "$root/bench/net_bench_report.py" "$work/all" "host drives all 256" "$work/half" "128 each"
