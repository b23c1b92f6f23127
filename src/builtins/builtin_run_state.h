// Run state kept by the project-control built-ins of this folder: the save
// slot of `save` / `resume` and the nesting depth of `execute`. The logic
// step counter and the frame timing live with the run driver (sim/run_state.h).
#pragma once

#include <cstdint>

namespace vexor {

// Deeper `execute` calls do nothing: a brain that executes itself (directly
// or through others) would otherwise never return.
inline constexpr int kMaxExecuteDepth = 64;

struct BuiltinRunState {
  // Save file slot of the last `save` / `resume` (0 for the forms without a number).
  int32_t save_slot = 0;
  // `execute` calls now running.
  int execute_depth = 0;
};

BuiltinRunState& builtin_run_state();

// The time a built-in just spent waiting for the user is not caught up
// (does nothing while no clock exists).
void builtin_restart_frame_timing();

}  // namespace vexor
