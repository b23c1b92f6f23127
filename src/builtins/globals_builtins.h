// Built-ins that save, load and sort global variables (the text file format
// and the range shared with the run driver are in world/globals_file.h).
#pragma once

#include "core/builtin_abi.h"

namespace vexor {

VEXOR_BUILTIN(builtin_globals_save);  // file, first, last → 0
VEXOR_BUILTIN(builtin_globals_load);  // file, first, last → 0
VEXOR_BUILTIN(builtin_globals_sort);  // first, last

}  // namespace vexor
