// The run-time error box of built-ins that meet an error they must report:
// the box is shown inside the modal sequence (sound muted, frame timing
// restarted afterwards), then the run ends at the end of the current frame
// without an end message.
#pragma once

#include <cstdint>
#include <string_view>

namespace vexor {

// Exit code that ends a run after a run-time error.
inline constexpr int32_t kRuntimeErrorExitCode = INT32_MIN;

void runtime_error_box(std::string_view message);

}  // namespace vexor
