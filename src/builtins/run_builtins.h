// Built-ins of the run driver's timing.
#pragma once

#include "core/builtin_abi.h"

namespace vexor {

VEXOR_BUILTIN(builtin_max_framerate);
VEXOR_BUILTIN(builtin_max_framerate_set);

}  // namespace vexor
