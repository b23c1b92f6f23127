// Keeping elements on the selected ground map: its height under an element,
// standing and tilting on it, the slope push, the turn back from its edge,
// and the lowest point of an element's model. Without a selected map the
// ground is at height 0 everywhere. A cloned-model reference (bit 31) or any
// value that is not an element gives 0 and does nothing.
#pragma once

#include "core/builtin_abi.h"

namespace vexor {

VEXOR_BUILTIN(builtin_ground_set);          // e (0 for none) → selects the ground map
VEXOR_BUILTIN(builtin_ground_level);        // e → ground height under e
VEXOR_BUILTIN(builtin_above_ground_level);  // e → position_y - ground height
VEXOR_BUILTIN(builtin_over_ground);         // e, offset → stands e at offset above the ground
VEXOR_BUILTIN(builtin_over_ground_g);       // e, offset, g → the same after a slope push of g
VEXOR_BUILTIN(builtin_over_ground_slope);   // e, offset, g → stands and tilts e on four samples; rotation_z
VEXOR_BUILTIN(builtin_ground_slope);        // e → 46080 × sine of the inclination under e
VEXOR_BUILTIN(builtin_ground_color);        // e → 0: ground maps carry no colour
VEXOR_BUILTIN(builtin_boundary_rebound);    // e, k → -1 when e was turned back from the edge
VEXOR_BUILTIN(builtin_bottom);              // e → lowest point of e's model below its origin

}  // namespace vexor
