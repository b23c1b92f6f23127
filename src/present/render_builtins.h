// Built-ins that draw or blank the screen now, and the scene modes the
// render pass reads.
#pragma once

#include "core/builtin_abi.h"

namespace vexor {

VEXOR_BUILTIN(builtin_render);              // runs the render pass now
VEXOR_BUILTIN(builtin_bmp_show);            // file: a BMP over the whole display
VEXOR_BUILTIN(builtin_clear);               // blanks the display
VEXOR_BUILTIN(builtin_fogeffect_set);       // flag: fog on the main, shadow and overlay scenes
VEXOR_BUILTIN(builtin_flats_priority_set);  // flag (bit 0)
VEXOR_BUILTIN(builtin_background3d_set);    // mode: 0 none, 1 hood, 2+ camera fills

}  // namespace vexor
