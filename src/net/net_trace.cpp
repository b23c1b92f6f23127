/*
 * Writes a timing log of a network game while a session is open, to the file named by
 * VEXOR_NET_TRACE. One process-wide Trace holds the file, an atomic on flag and the global whose
 * value is logged. Writers test the flag first, take their time stamp and value outside the lock,
 * then write under the lock only if the file is still open. trace_open always closes an earlier
 * log first.
 */
#include "net/net_trace.h"

#include <time.h>

#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "core/arena.h"
#include "core/net_state.h"

namespace vexor::net {

namespace {

struct Trace {
  std::mutex lock;  // the main thread and the receive thread both write
  std::FILE* file = nullptr;
  // The atomic flag lets the three writers return without locking when tracing is off.
  std::atomic<bool> on{false};
  int global = 0;
};

Trace& trace() {
  static Trace t;
  return t;
}

int64_t now_ns() {
  timespec ts{};
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  // Seconds and nanoseconds are folded into one nanosecond count.
  return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// The value the shared-variable table holds for the traced global.
int32_t shared_value(int global) {
  NetState& n = net_state();
  std::lock_guard<std::mutex> hold(n.lock);
  for (const SharedVariable& v : n.shared)
    if (v.global() == global) return v.value;
  // A global with no entry in the shared table is logged as 0.
  return 0;
}

}  // namespace

void trace_open() {
  // Reopening closes any earlier log, so a second session starts a fresh file.
  trace_close();
  const char* path = std::getenv("VEXOR_NET_TRACE");
  if (!path || !*path) return;
  Trace& t = trace();
  std::lock_guard<std::mutex> hold(t.lock);
  t.file = std::fopen(path, "w");
  if (!t.file) {
    std::fprintf(stderr, "vexor: cannot write the network trace %s\n", path);
    return;
  }
  const char* global = std::getenv("VEXOR_NET_TRACE_GLOBAL");
  // The number is masked by the global count less one, so it is always used as an array index; an
  // unset variable traces global 0.
  t.global = global ? std::atoi(global) & (kGlobalCount - 1) : 0;
  t.on = true;
}

void trace_close() {
  Trace& t = trace();
  std::lock_guard<std::mutex> hold(t.lock);
  t.on = false;
  if (t.file) std::fclose(t.file);
  t.file = nullptr;
}

bool tracing() { return trace().on.load(); }

void trace_step(int64_t step, const session::TrafficStats& s) {
  Trace& t = trace();
  if (!t.on) return;
  // The time stamp is taken before waiting for the lock, so it does not include time spent
  // waiting.
  const int64_t at = now_ns();
  const int32_t value = arena().globals[t.global];
  std::lock_guard<std::mutex> hold(t.lock);
  if (!t.file) return;
  std::fprintf(t.file, "step %" PRId64 " %" PRId64 " %" PRId32 " %" PRIu64 " %" PRIu64 " %" PRIu64 " %" PRIu64 " %" PRIu64 "\n",
               at, step, value, s.handed_bytes, s.wire_sent_bytes, s.wire_received_bytes, s.datagrams_sent,
               s.datagrams_received);
}

void trace_sent(size_t bytes) {
  Trace& t = trace();
  if (!t.on) return;
  const int64_t at = now_ns();
  std::lock_guard<std::mutex> hold(t.lock);
  if (t.file) std::fprintf(t.file, "send %" PRId64 " %zu\n", at, bytes);
}

void trace_received(size_t bytes) {
  Trace& t = trace();
  if (!t.on) return;
  const int64_t at = now_ns();
  // shared_value takes the network-state lock and releases it before the trace lock is taken; the
  // two are never held together.
  const int32_t value = shared_value(t.global);
  std::lock_guard<std::mutex> hold(t.lock);
  if (t.file) std::fprintf(t.file, "recv %" PRId64 " %zu %" PRId32 "\n", at, bytes, value);
}

}  // namespace vexor::net
