// Speed and integration: speed queries and settings, the horizontal speed
// limit, integrating velocity and spin at once, and the axis rebounds.
#pragma once

#include "core/builtin_abi.h"

namespace vexor {

VEXOR_BUILTIN(builtin_velocity);         // e → speed in thousandths of a world unit per frame
VEXOR_BUILTIN(builtin_velocity_xz);      // e → horizontal speed in thousandths
VEXOR_BUILTIN(builtin_speed);            // e → velocity << 9
VEXOR_BUILTIN(builtin_speed_xz);         // e → velocity_xz << 9
VEXOR_BUILTIN(builtin_speed_lz);         // e → forward speed (local z of the velocity)
VEXOR_BUILTIN(builtin_speed_set);        // e, v: velocity = forward vector of length v
VEXOR_BUILTIN(builtin_speed_xz_set);     // e, v: horizontal velocity along the heading
VEXOR_BUILTIN(builtin_speed_xz_limit);   // e, max: scales the horizontal velocity down
VEXOR_BUILTIN(builtin_velocity_update);  // e: position += velocity
VEXOR_BUILTIN(builtin_spin_update);      // e: rotation += spin
VEXOR_BUILTIN(builtin_rebound_x);        // e: position_x -= 4 velocity_x; velocity_x negated
VEXOR_BUILTIN(builtin_rebound_y);
VEXOR_BUILTIN(builtin_rebound_z);

}  // namespace vexor
