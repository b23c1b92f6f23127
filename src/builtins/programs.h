// Starting other programs from brains, and the file test. A command line is
// split into words and the program is started directly with them as its
// arguments; no shell ever sees the text, so `;`, `$(...)`, quotes of the
// shell and the like are plain characters of an argument.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

#include "core/builtin_abi.h"

namespace vexor {

// The words of a command line: blanks and tabs separate words; a double
// quote starts or ends a quoted part in which blanks belong to the word; the
// quotes themselves are dropped.
std::vector<std::string> command_words(std::string_view line);

// Asks the task started by run_task to end (SIGTERM) and forgets it; it is
// collected once it has ended. Installed as the `stop_task` hook.
void stop_program_task();
// The process of the task, 0 when there is none.
pid_t task_process();

VEXOR_BUILTIN(builtin_file_exists);  // file → -1 when it opens for reading, else 0
VEXOR_BUILTIN(builtin_run);          // command line: starts it and waits for its end
VEXOR_BUILTIN(builtin_run_task);     // command line: starts it as the task

}  // namespace vexor
