// The polygon collision test of brains between collision part 1 of one
// element and collision part 2 of another, and the contact it leaves: a
// point and normals, read back component by component.
#pragma once

#include "core/builtin_abi.h"
#include "world/polygon_collision.h"

namespace vexor {

VEXOR_BUILTIN(builtin_h_poly_collision);  // a, b, mode → -1 when the parts meet (0 in a run's first frames)
VEXOR_BUILTIN(builtin_h_cpoint_x);        // type: 0 the contact point, 1 in part 1, 2 in part 2, x 512000
VEXOR_BUILTIN(builtin_h_cpoint_y);
VEXOR_BUILTIN(builtin_h_cpoint_z);
VEXOR_BUILTIN(builtin_h_cnormal_x);       // type: 0 the reported normal, 1 part 1's, 2 part 2's, x 512000
VEXOR_BUILTIN(builtin_h_cnormal_y);
VEXOR_BUILTIN(builtin_h_cnormal_z);

// The contact of the last test whose boxes met.
PolygonContact& polygon_contact();

}  // namespace vexor
