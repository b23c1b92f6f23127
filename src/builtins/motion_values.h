// Motion values that change nothing: the world direction of an element's
// local axis, linear interpolation and the step-driven oscillation.
#pragma once

#include "core/builtin_abi.h"

namespace vexor {

// Length of the unit vector `local_axis` orients.
inline constexpr int32_t kLocalAxisLength = 512000;

VEXOR_BUILTIN(builtin_local_axis);   // e, axis, component → world component of the local axis
VEXOR_BUILTIN(builtin_interpolate);  // x, x1, x2, y1, y2 → y on the line; 0 when x1 = x2
VEXOR_BUILTIN(builtin_oscillate);    // a, b, c → (a × cos_512(b × step + c)) >> 9

}  // namespace vexor
