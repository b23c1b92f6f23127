// Sound built-ins: playing, stopping and asking about an element's sound,
// its mode and rate, the hearer, and the whole sound system. Without a sound
// device they do nothing and give 0.
#pragma once

#include "core/builtin_abi.h"

namespace vexor {

VEXOR_BUILTIN(builtin_play_sound);            // e
VEXOR_BUILTIN(builtin_stop_sound);            // e: only while e is on
VEXOR_BUILTIN(builtin_sound_status);          // e → -1 while it plays, else 0
VEXOR_BUILTIN(builtin_sound_mode_set);        // e, mode: flags bit 4 = mode bit 0
VEXOR_BUILTIN(builtin_sound_rate_set);        // e, rate (4096 = recorded rate)
VEXOR_BUILTIN(builtin_hearer);                // e becomes the listener
VEXOR_BUILTIN(builtin_stop_sound_system);
VEXOR_BUILTIN(builtin_restart_sound_system);

}  // namespace vexor
