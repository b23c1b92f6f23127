// Spline paths for brains: position keys at integer times on the scene's 50
// spline animations, sampled closed (looping from the last key back to the
// first), linearly (mode 1) or smoothly (any other mode). Positions are
// position units carried as floating point without scaling. A spline number
// outside 0..49 makes a member do nothing and return that number.
#pragma once

#include "core/builtin_abi.h"

namespace vexor {

VEXOR_BUILTIN(builtin_spline_key_add);     // n, time, e → key at time = e's position
VEXOR_BUILTIN(builtin_spline_key_set);     // n, time, x, y, z → key at time = (x, y, z)
VEXOR_BUILTIN(builtin_spline_key_remove);  // n, time → the key at time removed
VEXOR_BUILTIN(builtin_spline);             // n, time, e, mode → e's position = the path at time
VEXOR_BUILTIN(builtin_spline_pos_x);       // n, time, mode → x of the path at time
VEXOR_BUILTIN(builtin_spline_pos_y);
VEXOR_BUILTIN(builtin_spline_pos_z);

}  // namespace vexor
