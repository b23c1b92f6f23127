/*
 * Gives brains the play window, blocking playback, the background play task and that task's
 * status. Each call is passed on to media_play. The two playing built-ins act only when their
 * argument is text and the brain can pay the work of opening one media file.
 */
#include "present/media_builtins.h"

#include <string>

#include "brain/run_guard.h"
#include "builtins/builtin_args.h"
#include "builtins/subsystem_hooks.h"
#include "present/media_play.h"

namespace vexor {

namespace {

// This runs during static initialisation, so any code holding subsystem_hooks can stop the play
// task.
[[maybe_unused]] const bool kHookInstalled = [] {
  subsystem_hooks().stop_play_task = media_stop_task;
  return true;
}();

// This is the true value brains read back from the task status.
constexpr int32_t kTrue = -1;

}  // namespace

VEXOR_BUILTIN(builtin_play_set) {
  play_window() = {a1, a2, a3, a4, a5};
  return 0;
}

VEXOR_BUILTIN(builtin_play) {
  std::string name;
  if (text_argument(a1, &name) && brain_charge_work(kWorkPerMediaOpen)) media_play(name);
  return 0;
}

VEXOR_BUILTIN(builtin_play_task) {
  std::string name;
  if (text_argument(a1, &name) && brain_charge_work(kWorkPerMediaOpen)) media_play_task(name);
  return 0;
}

VEXOR_BUILTIN(builtin_play_task_status) { return media_task_playing() ? kTrue : 0; }

}  // namespace vexor
