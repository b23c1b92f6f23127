// Bounces between two elements: the elastic exchange of their horizontal
// velocities along the line of their centres, and the spin a glancing
// contact gives. A cloned-model reference (bit 31) or any value that is not
// an element, as either element, does nothing.
#pragma once

#include "core/builtin_abi.h"

namespace vexor {

VEXOR_BUILTIN(builtin_rebound);            // a, b → exchange along the line of centres
VEXOR_BUILTIN(builtin_rebound_yr);         // a, b → spin about y for a from the relative velocity
VEXOR_BUILTIN(builtin_rebound_yr_factor);  // f → the divisor of that spin

}  // namespace vexor
