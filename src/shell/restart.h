// Starting the engine afresh when a packaged game asks for it: the same
// executable with the same arguments, started directly (no shell reads the
// words), after this process has let go of its window and files.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace vexor {

// The path of the running executable; empty when it cannot be found.
std::string own_executable();

// Starts `argv[0]` with `argv` as its argument words, in the current folder
// with the current environment. The process id, or 0 when nothing started.
pid_t start_instance(const std::vector<std::string>& argv);

}  // namespace vexor
