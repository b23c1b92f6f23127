// Animation frame built-ins: stepping through a range of frames at a speed in
// 1/256 frame per call (`animate`), reading and setting the frame, and the
// redraw requests of frame elements.
#pragma once

#include "core/builtin_abi.h"
#include "core/element_record.h"

namespace vexor {

// One `animate` step on a record: see builtin_animate.
int32_t animate_step(ElementRecord& e, int32_t first, int32_t last, int32_t speed);

// e, first, last, speed → the frame before the call, or `last` when the range
// wrapped during it. A negative speed plays the range from last to first.
VEXOR_BUILTIN(builtin_animate);
VEXOR_BUILTIN(builtin_animation_frame);       // e → frame number from 1
VEXOR_BUILTIN(builtin_animation_frame_set);   // e, n: only 1 <= n <= frame count
VEXOR_BUILTIN(builtin_last_animation_frame);  // e → frame count
VEXOR_BUILTIN(builtin_flash);                 // colour: fill the screen and present it
VEXOR_BUILTIN(builtin_frame_refresh);         // e: redraw counter of a frame element = 4
VEXOR_BUILTIN(builtin_frame_refresh_all);     // the same for every drawn frame element

}  // namespace vexor
