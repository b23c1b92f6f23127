/*
 * Keeps the built-ins' run state in one function-local static, and restarts frame timing only when
 * the shell has a clock.
 */
#include "builtins/run_state.h"

#include "shell/shell_state.h"
#include "sim/run_state.h"

namespace vexor {

BuiltinRunState& builtin_run_state() {
  static BuiltinRunState state;
  return state;
}

void builtin_restart_frame_timing() {
  if (shell().clock) restart_frame_timing();
}

}  // namespace vexor
