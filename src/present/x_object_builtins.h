// Built-ins on X objects and on the axis-angle register: loading, cloning,
// borrowing and killing X objects, reading and setting positions, reading
// rotations as an angle and an axis, and turning X objects or elements by
// the register.
#pragma once

#include <cstdint>

#include "core/builtin_abi.h"
#include "platform/rm/math.h"

namespace vexor {

// Rotation fields x, y and z (angle units, 0..184319) that turn an element
// by `q` the way the scene turns elements (x, then z, then y).
void rotation_fields_from_quaternion(rm::Quat q, int32_t* x, int32_t* y, int32_t* z);

VEXOR_BUILTIN(builtin_x_load);             // file, parent X object (0: the main scene)
VEXOR_BUILTIN(builtin_x_clone);            // parent, X-model element: its current file loaded again
VEXOR_BUILTIN(builtin_x_kill);             // X object
VEXOR_BUILTIN(builtin_x_element_get);      // element, levels 0-3: that part borrowed
VEXOR_BUILTIN(builtin_position);           // X object or X-model element, axis, reference X object
VEXOR_BUILTIN(builtin_position_set);       // element or X object, x, y, z
VEXOR_BUILTIN(builtin_rotation_angle);     // object, reference: angle x 512, keeps the axis
VEXOR_BUILTIN(builtin_rotation_axis);      // axis 0-2 of the kept axis x 512000
VEXOR_BUILTIN(builtin_rotation_axis_set);  // x, y, z, angle
VEXOR_BUILTIN(builtin_rotation_axis_add);  // x, y, z, angle: multiplies the register
VEXOR_BUILTIN(builtin_orientation_set);    // element or X object: turned by the register

}  // namespace vexor
