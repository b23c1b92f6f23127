// Line of sight from an element toward a target's sphere, and the test
// whether an element stands in a rectangle of the x-z plane.
#pragma once

#include "core/builtin_abi.h"

namespace vexor {

// e, length, k, target → 1 when target's sphere (radius × k / 128) lies on
// e's line of sight within `length`, -1 when not or when either is off; 0
// for a value that is not an element (a cloned model among them).
VEXOR_BUILTIN(builtin_sight);
// e, x1, x2, z1, z2 → -1 when x1 <= x <= x2 and z1 <= z <= z2 (borders
// included), else 0.
VEXOR_BUILTIN(builtin_inside_area_xz);

}  // namespace vexor
