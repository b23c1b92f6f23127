// Seams between the built-in families of this folder and engine subsystems
// that are written elsewhere (sound, the 3D scene, the screen toolkit, saved
// games, run-time strings, networking). Each subsystem
// installs its functions here at start; an empty hook means "not present",
// and the built-in then does only its record part. This is the one place a
// missing subsystem is reached from these families.
#pragma once

#include <cstdint>
#include <string>

#include "core/element_record.h"

namespace vexor {

struct SubsystemHooks {
  // Sound: `on` restarts an element's sound, `off` stops it (unless the
  // element's sound mode bit keeps it playing).
  void (*element_sound_start)(ElementRecord& e) = nullptr;
  void (*element_sound_stop)(ElementRecord& e) = nullptr;
  // Sound output muted around pauses, saves and dialogs; restore gives back
  // the volume the mute kept.
  void (*sound_mute)() = nullptr;
  void (*sound_restore)() = nullptr;

  // Cloned models (references with bit 31 set): the position in the parent
  // frame in world units on axis 0..2 (false when the model does not exist),
  // and the render-enable and pick-enable options.
  bool (*cloned_model_position)(int32_t model, int axis, double* out) = nullptr;
  void (*cloned_model_render_enable)(int32_t model, bool on) = nullptr;
  void (*cloned_model_pick_enable)(int32_t model, bool on) = nullptr;

  // Rendering: fill the screen canvas with a colour index and present it at
  // once; render the current frame (before a pause or a save).
  void (*flash_screen)(int32_t colour) = nullptr;
  void (*render_current_frame)() = nullptr;

  // Input: wait until every key and button is released, then until one is
  // pressed. True when the screen toolkit drew its pointer at a position the
  // mouse has since left.
  void (*wait_release_then_press)() = nullptr;
  bool (*pointer_moved_since_drawn)() = nullptr;

  // Saved games: write the running state to the save file of a slot.
  bool (*save_running_state)(int32_t slot) = nullptr;

  // The task started by run_task, and the one started by play_task: close
  // it and forget it.
  void (*stop_task)() = nullptr;
  void (*stop_play_task)() = nullptr;

  // Networking: `global_set` also sends a synchronised global.
  void (*global_set_network)(int32_t cell, int32_t value) = nullptr;

  // Run-time strings: the text of handle `handle` (below 8192) when its slot
  // is in use.
  bool (*string_handle_text)(int32_t handle, std::string* out) = nullptr;
};

SubsystemHooks& subsystem_hooks();

}  // namespace vexor
