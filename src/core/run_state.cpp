/*
 * Holds the one RunState and its frame timing.
 */
#include "core/run_state.h"

#include "core/engine_state.h"

namespace vexor {

RunState& run_state() {
  static RunState state;
  return state;
}

void max_framerate_set(int32_t n) {
  // Rates outside 15..250 are ignored; the period is kTicksPerSecond divided by the rate, rounded
  // down.
  if (n < 15 || n > 250) return;
  RunState& r = run_state();
  r.max_framerate = n;
  r.frame_period = static_cast<int32_t>(kTicksPerSecond) / n;
}

void restart_frame_timing() {
  RunState& r = run_state();
  if (engine().clock) r.next_deadline = engine().clock->now() + r.frame_period;
}

}  // namespace vexor
