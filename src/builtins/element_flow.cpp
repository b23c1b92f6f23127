/*
 * Carries out the built-ins that steer a run: setting the exit code, pausing for a key, save and
 * resume slots, stopping tasks, calling another element's brain in place, and reading command-line
 * numbers. Pause and save share one sequence through the optional subsystem hooks: render the
 * current frame, mute sound, do the work, restore sound and restart frame timing. Save and resume
 * act only in stand-alone runs, and only when the brain can still be charged for a file open.
 */
#include "builtins/element_flow.h"

#include "brain/brain_build.h"
#include "brain/code_memory.h"
#include "brain/run_guard.h"
#include "builtins/builtin_args.h"
#include "builtins/builtin_run_state.h"
#include "builtins/subsystem_hooks.h"
#include "platform/fs/fs.h"
#include "core/arena.h"
#include "core/clock.h"
#include "core/engine_state.h"
#include "core/input_poll.h"
#include "world/preferences.h"

namespace vexor {

namespace {

constexpr int32_t kStandAloneBit = 1;
constexpr int32_t kStandAloneTestBit = 2;
constexpr int kStandAloneTestPreference = 14;  // vexor.ini line
// Half a second in clock ticks.
constexpr int64_t kPauseSettleTicks = kTicksPerSecond / 2;

// A real clock waits; the virtual clock of headless runs does not move here.
void settle_wait() {
  Clock* clock = engine().clock.get();
  if (clock && !clock->is_virtual()) clock->wait_until(clock->now() + kPauseSettleTicks);
}

// True when `entry` lies inside the code buffer: a brain can overwrite its
// record's brain entry with `register_set`, and a call elsewhere would jump
// into data or unmapped memory.
void save_point(int32_t slot) {
  // The slot is recorded even when nothing is saved, as outside stand-alone runs.
  builtin_run_state().save_slot = slot;
  if (!engine().stand_alone || !brain_charge_work(kWorkPerFileOpen)) return;
  SubsystemHooks& hooks = subsystem_hooks();
  if (hooks.render_current_frame) hooks.render_current_frame();
  if (hooks.sound_mute) hooks.sound_mute();
  if (hooks.save_running_state) hooks.save_running_state(slot);
  if (hooks.sound_restore) hooks.sound_restore();
  builtin_restart_frame_timing();
}

void resume_point(int32_t slot) {
  builtin_run_state().save_slot = slot;
  // Exit code -4 is set only when the slot's save file exists; the run then ends at the frame's
  // end.
  if (engine().stand_alone && brain_charge_work(kWorkPerFileOpen) && fs::exists(save_file_path(slot))) engine().exit_code = kExitResumeSavedPoint;
}

}  // namespace

std::string save_file_path(int32_t slot) {
  // Slot 3 with working folder "game/" gives "game/curr3.dat"; a negative slot keeps its minus
  // sign.
  return engine().working_folder + "curr" + std::to_string(slot) + ".dat";
}

VEXOR_BUILTIN(builtin_exemode) {
  int32_t mode = 0;
  if (engine().stand_alone) mode |= kStandAloneBit;
  if (preferences().engine_int(kStandAloneTestPreference) == 1) mode |= kStandAloneTestBit;
  return a1 & mode;
}

VEXOR_BUILTIN(builtin_exit) {
  engine().exit_code = a1;
  return 0;
}

VEXOR_BUILTIN(builtin_any_input_exit) {
  auto moved = subsystem_hooks().pointer_moved_since_drawn;
  // The pointer hook is optional; without it only held input sets the code.
  if ((moved && moved()) || any_input_down()) engine().exit_code = a1;
  return 0;
}

VEXOR_BUILTIN(builtin_pause) {
  SubsystemHooks& hooks = subsystem_hooks();
  if (hooks.render_current_frame) hooks.render_current_frame();
  if (hooks.sound_mute) hooks.sound_mute();
  // The settle wait comes before waiting for a release and then a press.
  settle_wait();
  if (hooks.wait_release_then_press) hooks.wait_release_then_press();
  if (hooks.sound_restore) hooks.sound_restore();
  builtin_restart_frame_timing();
  return 0;
}

VEXOR_BUILTIN(builtin_resume) { resume_point(0); return 0; }
VEXOR_BUILTIN(builtin_resume_x) { resume_point(a1); return 0; }
VEXOR_BUILTIN(builtin_save) { save_point(0); return 0; }
VEXOR_BUILTIN(builtin_save_x) { save_point(a1); return 0; }

VEXOR_BUILTIN(builtin_stop_task) {
  const SubsystemHooks& hooks = subsystem_hooks();
  if (hooks.stop_task) hooks.stop_task();
  if (hooks.stop_play_task) hooks.stop_play_task();
  return 0;
}

VEXOR_BUILTIN(builtin_execute) {
  ElementRecord* e = element_arg(a1);
  BuiltinRunState& run = builtin_run_state();
  // Gives 0 for a bad reference, an entry outside the code buffer, or nesting already at the depth
  // limit.
  if (!e || !is_brain_entry(e->brain_entry) || run.execute_depth >= kMaxExecuteDepth) return 0;
  // The on and disabled bits and the timer are neither looked at nor changed.
  ++run.execute_depth;
  int32_t result = brain_call(e->brain_entry, e);
  // The depth drops again once the call returns, so only nesting is limited; calls made one after
  // another are not.
  --run.execute_depth;
  return result;
}

VEXOR_BUILTIN(builtin_par_count) { return engine().numbers.count; }
VEXOR_BUILTIN(builtin_par_get) { return engine().numbers.get(a1); }

}  // namespace vexor
