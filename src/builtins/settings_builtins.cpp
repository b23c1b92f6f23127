/*
 * Reads the display-mode setting. For stand-alone games it also stores the display mode, rendering
 * device and sound choices in the settings and writes the settings file at once.
 */
#include "builtins/settings_builtins.h"

#include "brain/run_guard.h"
#include "core/engine_settings.h"
#include "core/engine_state.h"

namespace vexor {

namespace {

constexpr int32_t kTwoLowBits = 3;

// Stores a value for the next start and writes the settings; stand-alone
// games only.
void store_for_next_start(int32_t EngineSettings::*field, int32_t value) {
  // Outside stand-alone mode, or when the brain cannot pay the work of a file open, nothing
  // changes and nothing is written.
  if (!engine().stand_alone || !brain_charge_work(kWorkPerFileOpen)) return;
  settings().*field = value;
  settings_write(settings(), settings_path());
}

}  // namespace

VEXOR_BUILTIN(builtin_display_mode) { return settings().display_mode; }

VEXOR_BUILTIN(builtin_display_mode_set) {
  store_for_next_start(&EngineSettings::display_mode, a1);
  return 0;
}

VEXOR_BUILTIN(builtin_rendering_device_set) {
  // Only the two low bits are kept, so 6 stores 2.
  store_for_next_start(&EngineSettings::rendering_device, a1 & kTwoLowBits);
  return 0;
}

VEXOR_BUILTIN(builtin_sound_set) {
  store_for_next_start(&EngineSettings::sound, a1 & kTwoLowBits);
  return 0;
}

VEXOR_BUILTIN(builtin_sound_mixing_set) {
  store_for_next_start(&EngineSettings::sound_mixing, a1 & kTwoLowBits);
  return 0;
}

}  // namespace vexor
