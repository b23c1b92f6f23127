// Built-ins over the engine settings in config.ini. A stand-alone game can
// change its display mode, rendering device and sound for the next start;
// outside stand-alone mode the setters do nothing and write nothing.
#pragma once

#include "core/builtin_abi.h"

namespace vexor {

VEXOR_BUILTIN(builtin_display_mode);          // → the DisplayMode setting
VEXOR_BUILTIN(builtin_display_mode_set);      // bit → DisplayMode, written
VEXOR_BUILTIN(builtin_rendering_device_set);  // n → RenderingDevice = n AND 3, written
VEXOR_BUILTIN(builtin_sound_set);             // n → Sound = n AND 3, written
VEXOR_BUILTIN(builtin_sound_mixing_set);      // n → SoundMixing = n AND 3, written

}  // namespace vexor
