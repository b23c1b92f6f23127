// Built-ins of video and music: the play window, `play` and the play task.
#pragma once

#include "core/builtin_abi.h"

namespace vexor {

VEXOR_BUILTIN(builtin_play_set);
VEXOR_BUILTIN(builtin_play);
VEXOR_BUILTIN(builtin_play_task);
VEXOR_BUILTIN(builtin_play_task_status);

}  // namespace vexor
