// The dialog built-ins on the screen toolkit: message, input, list and file
// boxes. Each runs inside the modal sequence: sound muted, the box, sound
// restored, and the next frame deadline set from now.
#pragma once

#include "core/builtin_abi.h"

namespace vexor {

VEXOR_BUILTIN(builtin_msg_box);
VEXOR_BUILTIN(builtin_input_box);
VEXOR_BUILTIN(builtin_list_box);
VEXOR_BUILTIN(builtin_file_box);

}  // namespace vexor
