// A timing log of a network game, for measuring it: written while a
// session is open when the environment variable VEXOR_NET_TRACE names a
// file. Times are CLOCK_MONOTONIC in nanoseconds, one clock for every
// process on the machine, so the logs of a host and a client line up.
//
//   step NS STEP VALUE HANDED WIRE_SENT WIRE_RECEIVED DATAGRAMS_SENT DATAGRAMS_RECEIVED
//       at the end of every logic step's element update: the step counter,
//       the global VEXOR_NET_TRACE_GLOBAL names (0 when unset) and the
//       session's traffic so far
//   send NS BYTES      a game message handed to the session
//   recv NS BYTES VALUE a game message taken, with the value it left in the
//       shared-variable entry of that global (0 when the global is not shared)
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/session/session.h"

namespace vexor::net {

// Opens the log when asked for by the environment; closes an open one.
void trace_open();
void trace_close();
bool tracing();

void trace_step(int64_t step, const session::TrafficStats& traffic);
void trace_sent(size_t bytes);
void trace_received(size_t bytes);

}  // namespace vexor::net
