// Built-ins that choose parts of hierarchical models: the current part and
// the two collision parts, each as child indices at levels 0-3 (-1 ends the
// path) and a visual index.
#pragma once

#include "core/builtin_abi.h"

namespace vexor {

VEXOR_BUILTIN(builtin_h_part_set);    // level 0..3, visual: the current part
VEXOR_BUILTIN(builtin_h_cpart1_set);  // level 0..3, visual: collision part 1
VEXOR_BUILTIN(builtin_h_cpart2_set);  // level 0..3, visual: collision part 2

}  // namespace vexor
