/*
 * Shows the run-time error box with sound muted around it, then restarts frame timing and sets the
 * exit code that ends the run.
 */
#include "builtins/runtime_error.h"

#include "builtins/builtin_run_state.h"
#include "builtins/subsystem_hooks.h"
#include "core/message_box.h"
#include "core/engine_state.h"

namespace vexor {

void runtime_error_box(std::string_view message) {
  SubsystemHooks& hooks = subsystem_hooks();
  // Each sound hook is called only when a sound subsystem installed it.
  if (hooks.sound_mute) hooks.sound_mute();
  message_box(message, {"OK"});
  if (hooks.sound_restore) hooks.sound_restore();
  builtin_restart_frame_timing();
  engine().exit_code = kRuntimeErrorExitCode;
}

}  // namespace vexor
