// Steering and orientation: wheeled steering, the turn toward another
// element, tracking (turning to face an element, at once or smoothly) and
// orienting along the direction of travel.
#pragma once

#include "core/builtin_abi.h"

namespace vexor {

VEXOR_BUILTIN(builtin_steer);            // e, angle, grip → signed speed along the wheels × 512
VEXOR_BUILTIN(builtin_steer_angle_to);   // e, target, max → heading difference limited to ±max
VEXOR_BUILTIN(builtin_track);            // e, target: face the target
VEXOR_BUILTIN(builtin_track_yr);         // e, target: heading only
VEXOR_BUILTIN(builtin_track_smooth);     // e, target, shift: a part of the turn
VEXOR_BUILTIN(builtin_track_yr_smooth);  // e, target, shift: heading only
VEXOR_BUILTIN(builtin_orient_straight);  // e, dx, dy: face along the velocity, plus offsets
VEXOR_BUILTIN(builtin_orient_forward);   // e, dx, dy, k, f: the same through spin

}  // namespace vexor
