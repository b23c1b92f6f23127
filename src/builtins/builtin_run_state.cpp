/*
 * Keeps one process-wide run state, made on first use; timing restarts only when a clock exists.
 */
#include "builtins/builtin_run_state.h"

#include "core/engine_state.h"
#include "core/run_state.h"

namespace vexor {

BuiltinRunState& builtin_run_state() {
  static BuiltinRunState state;
  return state;
}

void builtin_restart_frame_timing() {
  if (engine().clock) restart_frame_timing();
}

}  // namespace vexor
