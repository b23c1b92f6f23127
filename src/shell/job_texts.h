// Texts the engine shows the front-end's user when a run ends.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vexor {

// The end message for a run's exit code; none for -1 and the most negative value.
std::optional<std::string> end_message_text(int32_t exit_code);

// The message after a run that recorded `recorded_bytes` of track (720 bytes a second).
std::string track_message_text(int32_t recorded_bytes);

}  // namespace vexor
