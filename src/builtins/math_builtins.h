// Built-ins over the numeric foundation. The trigonometric ones ending in 512
// and sqrt_512 use the floating-point unit; the rest are integer.
#pragma once

#include "core/builtin_abi.h"

namespace vexor {

// Angle units per radian (184320 / 2π, truncated), the scale of the
// floating-point trigonometric built-ins.
inline constexpr int32_t kAnglePerRadian = 29335;

VEXOR_BUILTIN(builtin_sin_512);     // angle → round(512 · sin)
VEXOR_BUILTIN(builtin_cos_512);     // angle → round(512 · cos)
VEXOR_BUILTIN(builtin_tan_512);     // angle → round(512 · tan)
VEXOR_BUILTIN(builtin_atan_512);    // value → angle whose tangent is value / 512
VEXOR_BUILTIN(builtin_sqrt_512);    // value → round(512 · sqrt(value))
VEXOR_BUILTIN(builtin_factor_512);  // a, b → (a · b) >> 9, with -1 read as 0
VEXOR_BUILTIN(builtin_angle);       // x, z → heading of (x, z)
VEXOR_BUILTIN(builtin_random);      // lo, hi → random value between them

}  // namespace vexor
