// Forces and damping: built-ins that change an element's velocity or spin
// (gravity, friction, quadratic drag, thrust, attraction, aerodynamic lift).
// None moves the element; the per-frame update adds velocity to position.
#pragma once

#include <cstdint>

#include "core/builtin_abi.h"
#include "core/element_record.h"

namespace vexor {

// The spin steps of the attract_?r and friction_?r members on one axis
// (0 = x, 1 = y, 2 = z), for members that combine them.
void attract_spin(ElementRecord& e, int axis, int32_t angle, int32_t k);
void spin_friction_of(ElementRecord& e, int axis, int32_t f);

VEXOR_BUILTIN(builtin_gravity);        // e, gx, gy, gz: velocity += (gx, gy, gz)
VEXOR_BUILTIN(builtin_friction);       // e, f: each velocity component × f / 512, toward zero
VEXOR_BUILTIN(builtin_friction_xz);
VEXOR_BUILTIN(builtin_friction_y);
VEXOR_BUILTIN(builtin_friction_xr);    // e, f: spin component × f / 512
VEXOR_BUILTIN(builtin_friction_yr);
VEXOR_BUILTIN(builtin_friction_zr);
VEXOR_BUILTIN(builtin_drag);           // e, k: quadratic drag
VEXOR_BUILTIN(builtin_drag_xz);
VEXOR_BUILTIN(builtin_drag_y);
VEXOR_BUILTIN(builtin_thrust);         // e, t: velocity += forward vector of length t
VEXOR_BUILTIN(builtin_thrust_xz);      // e, t: horizontal push along the heading
VEXOR_BUILTIN(builtin_attract);        // e, target, k
VEXOR_BUILTIN(builtin_attract_xz);
VEXOR_BUILTIN(builtin_attract_y);
VEXOR_BUILTIN(builtin_attract_point);  // e, x, y, z, k
VEXOR_BUILTIN(builtin_attract_xr);     // e, angle, k: spin toward the angle
VEXOR_BUILTIN(builtin_attract_yr);
VEXOR_BUILTIN(builtin_attract_zr);
VEXOR_BUILTIN(builtin_lift);           // e, k, maxangle → lift value

}  // namespace vexor
