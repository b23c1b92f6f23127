// Built-ins for whole models: the animation speed, tick and range of an
// X model's current object, and the scale of visuals, X models and flat
// shapes (thousandths; 1000 is the model's own size).
#pragma once

#include <cstdint>

#include "core/builtin_abi.h"
#include "platform/rm/math.h"

namespace vexor {

// `area` (maxima in 0-2, minima in 3-5, thousandths) of a model whose own
// box is `box` (world units) shown at `scale` thousandths per axis. A
// negative scale mirrors the axis, so its bounds change places. An empty
// box leaves `area` alone.
void scaled_model_area(int32_t* area, const rm::Box& box, const int32_t scale[3]);

VEXOR_BUILTIN(builtin_h_animation_speed);        // element → speed (1000 normal)
VEXOR_BUILTIN(builtin_h_animation_speed_set);    // element, speed
VEXOR_BUILTIN(builtin_h_animation_tick);         // element → tick
VEXOR_BUILTIN(builtin_h_animation_tick_set);     // element, tick
VEXOR_BUILTIN(builtin_h_animation_range_set);    // element, start, end
VEXOR_BUILTIN(builtin_h_animation_range_start);  // element
VEXOR_BUILTIN(builtin_h_animation_range_end);    // element
VEXOR_BUILTIN(builtin_scale_set);                // element, x, y, z: VISUAL or X model
VEXOR_BUILTIN(builtin_scale_x);                  // element (also flat_scale_x)
VEXOR_BUILTIN(builtin_scale_y);                  // element (also flat_scale_y)
VEXOR_BUILTIN(builtin_scale_z);                  // element
VEXOR_BUILTIN(builtin_flat_scale_set);           // element, x, y: FLAT SHAPE

}  // namespace vexor
