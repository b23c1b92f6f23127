// Built-ins on SPRITE elements: the clip rectangle in `area` and the size
// of the current image.
#pragma once

#include "core/builtin_abi.h"

namespace vexor {

VEXOR_BUILTIN(builtin_sprite_clip_set);  // element, x1, x2, y1, y2
VEXOR_BUILTIN(builtin_sprite_clip_x1);   // element
VEXOR_BUILTIN(builtin_sprite_clip_x2);   // element
VEXOR_BUILTIN(builtin_sprite_clip_y1);   // element
VEXOR_BUILTIN(builtin_sprite_clip_y2);   // element
VEXOR_BUILTIN(builtin_sprite_dim_x);     // element: width of its current image
VEXOR_BUILTIN(builtin_sprite_dim_y);     // element: height of its current image

}  // namespace vexor
