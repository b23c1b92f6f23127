// A crowd of hostile connections from 127.0.0.1 against one session
// endpoint: each connection either stays silent or says hello again and
// again, and any the endpoint closes is opened anew. Bounded in time, in
// connections made and in hellos sent.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace vexor::test {

struct FloodPlan {
  uint16_t port = 0;
  size_t at_once = 0;        // connections kept open together
  bool hellos = false;       // the connections say hello without end
  int ms = 0;
  size_t max_connects = 0;
  size_t max_hellos = 0;
};

struct FloodResult {
  size_t connects = 0;   // connections the endpoint accepted
  size_t closed = 0;     // of those, the ones it closed again
  size_t hellos = 0;
};

// Runs the flood on the calling thread until its time is up, its limits are
// reached or `stop` turns true.
FloodResult run_flood(const FloodPlan& plan, const std::atomic<bool>* stop = nullptr);

}  // namespace vexor::test
