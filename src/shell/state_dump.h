// The harness's picture of a finished job, as JSON: every element record
// with its name, the globals, the exit code, `temp/wasok.dat` and the texts
// of the message boxes shown.
#pragma once

#include <string>
#include <string_view>

namespace vexor {

std::string state_dump_json();
bool write_state_dump(std::string_view path);

}  // namespace vexor
