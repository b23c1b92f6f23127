// State of the run in progress that the run driver, the element update and
// the built-ins share: timing, the running flag and the step counter. (The
// start countdowns are set by the loader and kept in its state.)
#pragma once

#include <cstdint>

namespace vexor {

inline constexpr int32_t kDefaultFramePeriod = 150;  // ticks of 1/4500 s: 30 steps a second
inline constexpr int32_t kDefaultMaxFramerate = 30;

struct RunState {
  bool running = false;
  bool first_render = false;
  int32_t frame_period = kDefaultFramePeriod;
  int32_t max_framerate = kDefaultMaxFramerate;
  int64_t next_deadline = 0;
  int64_t step_counter = 0;      // element updates since the run started
  int64_t frames_rendered = 0;
  // Headless runs: logic steps that passed inside a built-in that plays for
  // a while (a cut-scene), each with its scripted input and screenshot; the
  // run driver adds them to its count when the step that called it ends.
  int64_t waited_steps = 0;
};

RunState& run_state();

// Sets the maximum frame rate n (15..250) and the period 4500 / n; other n are ignored.
void max_framerate_set(int32_t n);

// After a built-in waited for the user, the time it spent is not caught up.
void restart_frame_timing();

}  // namespace vexor
