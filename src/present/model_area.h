// An element's `area` as the box of its 3D model, in thousandths: maxima in
// entries 0-2, minima in 3-5.
#pragma once

#include <cstdint>

#include "platform/rm/math.h"

namespace vexor {

// Empty: every maximum at the lowest value, every minimum at the highest,
// so the first box widened in is taken whole.
void reset_model_area(int32_t* area);
// Widens the area to hold `box` (world units); an empty box changes nothing.
void widen_model_area(int32_t* area, const rm::Box& box);

}  // namespace vexor
