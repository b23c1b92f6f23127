// Built-ins that steer the running project: the exit code, pausing, save and
// resume points, closing a started task, running another element's brain, and
// the command-line numbers.
#pragma once

#include <string>

#include "core/builtin_abi.h"

namespace vexor {

// Exit codes a brain sets: the run ends at the end of the frame unless the
// code is kStillRunning.
inline constexpr int32_t kStillRunning = -1;
inline constexpr int32_t kExitResumeSavedPoint = -4;

// Save file of a slot, in the working folder: "curr" + n + ".dat".
std::string save_file_path(int32_t slot);

VEXOR_BUILTIN(builtin_exemode);         // mask → mask AND (1 stand-alone, 2 stand-alone test flag)
VEXOR_BUILTIN(builtin_exit);            // code → project exit code
VEXOR_BUILTIN(builtin_any_input_exit);  // code → exit code when any input is down or the mouse moved
VEXOR_BUILTIN(builtin_pause);           // waits for a key; timing restarted afterwards
VEXOR_BUILTIN(builtin_resume);          // slot 0
VEXOR_BUILTIN(builtin_resume_x);        // slot n: stand-alone with a save file → exit code -4
VEXOR_BUILTIN(builtin_save);            // slot 0
VEXOR_BUILTIN(builtin_save_x);          // slot n: stand-alone → the running state is saved
VEXOR_BUILTIN(builtin_stop_task);
VEXOR_BUILTIN(builtin_execute);         // e: runs e's brain now, nested at most kMaxExecuteDepth deep
VEXOR_BUILTIN(builtin_par_count);
VEXOR_BUILTIN(builtin_par_get);         // n → the n-th command-line number, or 0

}  // namespace vexor
