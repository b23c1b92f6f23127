// Following and attaching: moving toward a point behind another element and
// copying or deriving position and rotation from another element.
#pragma once

#include "core/builtin_abi.h"

namespace vexor {

VEXOR_BUILTIN(builtin_follow);     // e, target, height, distance, factor
VEXOR_BUILTIN(builtin_join);       // from, to: position, rotation, velocity, spin (and offset)
VEXOR_BUILTIN(builtin_join_pos);   // from, to: position and velocity
VEXOR_BUILTIN(builtin_child_pos);  // e, parent, x, y, z: position at a parent-local offset
VEXOR_BUILTIN(builtin_child_rot);  // e, parent, ox, oy, oz: parent's rotation plus an offset

}  // namespace vexor
