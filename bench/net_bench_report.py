#!/usr/bin/env python3
"""Reads the network traces of bench/net_bench.sh and prints its table.

Arguments: pairs of a run folder (holding host/trace.log and
client/trace.log) and the name of its layout.
"""
import bisect
import statistics
import sys

SKIP_STEPS = 60  # the client's first two seconds: joining and loading


def read(path):
    steps, sends, recvs = [], [], []
    for line in open(path):
        f = line.split()
        if f[0] == "step":
            # time, step, value, handed, wire sent, wire received, datagrams sent, received
            steps.append([int(x) for x in f[1:9]])
        elif f[0] == "send":
            sends.append((int(f[1]), int(f[2])))
        elif f[0] == "recv":
            recvs.append((int(f[1]), int(f[2]), int(f[3])))
    return steps, sends, recvs


def at(steps, t):
    """The counters of the last step line at or before time t."""
    times = [s[0] for s in steps]
    k = max(bisect.bisect_right(times, t) - 1, 0)
    return steps[k]


def percentile(values, p):
    v = sorted(values)
    return v[min(len(v) - 1, int(round(p / 100 * (len(v) - 1))))]


def side(steps, sends, t0, t1):
    a, b = at(steps, t0), at(steps, t1)
    dt = (b[0] - a[0]) / 1e9
    game = [n for t, n in sends if a[0] < t <= b[0]]
    return {
        "messages": len(game) / dt,
        "game": sum(game) / dt,
        "mean message": sum(game) / max(len(game), 1),
        "handed": (b[3] - a[3]) / dt,
        "wire": (b[4] - a[4]) / dt,
        "wire in": (b[5] - a[5]) / dt,
        "datagrams": (b[6] - a[6]) / dt,
        "ip": (b[4] - a[4] + 28 * (b[6] - a[6])) / dt,
        "steps/s": (b[1] - a[1]) / dt,
    }


def delays(host_steps, client_steps, client_recvs, t0, t1):
    # When the host's traced value first took each value.
    changed = {}
    for t, _, value, *_ in host_steps:
        changed.setdefault(value, t)
    recv_times = [t for t, _, _ in client_recvs]
    recv_values = [v for _, _, v in client_recvs]
    # The largest value seen so far at each arrival and each client step.
    best, running = [], -(1 << 31)
    for v in recv_values:
        running = max(running, v)
        best.append(running)
    applied, running = [], -(1 << 31)
    for s in client_steps:
        running = max(running, s[2])
        applied.append((s[0], running))
    applied_best = [v for _, v in applied]
    arrival, seen, in_flight = [], [], []
    for value, t in changed.items():
        if not (t0 <= t <= t1 - 1_000_000_000):
            continue
        k = bisect.bisect_left(best, value)
        if k < len(best):
            arrival.append(recv_times[k] - t)
        k = bisect.bisect_left(applied_best, value)
        if k < len(applied):
            seen.append(applied[k][0] - t)
    first = set()
    for t, _, v in client_recvs:
        if v in changed and v not in first and t0 <= t <= t1:
            first.add(v)
            in_flight.append(t - changed[v])
    return arrival, seen, in_flight


def ms(values):
    if not values:
        return "   -      -  "
    return "%6.1f %6.1f" % (statistics.median(values) / 1e6, percentile(values, 95) / 1e6)


def main(args):
    rows = []
    for folder, name in zip(args[0::2], args[1::2]):
        hs, hsend, hrecv = read(folder + "/host/trace.log")
        cs, csend, crecv = read(folder + "/client/trace.log")
        start = [s for s in cs if s[1] >= SKIP_STEPS]
        if not start or not hs:
            print("%s: no trace to measure (see %s/*/run.log)" % (name, folder))
            continue
        t0, t1 = start[0][0], cs[-1][0]
        h, c = side(hs, hsend, t0, t1), side(cs, csend, t0, t1)
        arrival, seen, in_flight = delays(hs, cs, crecv, t0, t1)
        rows.append((name, (t1 - t0) / 1e9, h, c, arrival, seen, in_flight))

    print()
    print("%-20s %-14s %8s %9s %9s %9s %9s %9s %8s" % (
        "layout", "direction", "msgs/s", "bytes/msg", "game B/s", "handed B/s", "ENet B/s", "+IP/UDP", "dgram/s"))
    for name, secs, h, c, *_ in rows:
        for label, s in (("host -> client", h), ("client -> host", c)):
            print("%-20s %-14s %8.1f %9.0f %9.0f %10.0f %9.0f %9.0f %8.1f" % (
                name, label, s["messages"], s["mean message"], s["game"], s["handed"], s["wire"], s["ip"],
                s["datagrams"]))
    print()
    print("%-20s %8s %8s %8s  %13s  %13s  %13s" % (
        "layout", "seconds", "host st/s", "client st/s", "arrival ms", "applied ms", "in flight ms"))
    print("%-20s %8s %8s %8s  %13s  %13s  %13s" % ("", "", "", "", "median   p95", "median   p95", "median   p95"))
    for name, secs, h, c, arrival, seen, in_flight in rows:
        print("%-20s %8.1f %8.1f %8.1f  %s  %s  %s" % (
            name, secs, h["steps/s"], c["steps/s"], ms(arrival), ms(seen), ms(in_flight)))
    print()
    print("arrival: a change on the host to the client's receive thread taking it; applied: to the end of")
    print("the client's step that sees it; in flight: a message from the host's step to its arrival.")


if __name__ == "__main__":
    main(sys.argv[1:])
