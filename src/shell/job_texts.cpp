/*
 * Maps a run's exit code, and the size of a recorded track, to the texts shown when the
 * run-project job ends.
 */
#include "shell/job_texts.h"

#include <limits>

namespace vexor {

std::optional<std::string> end_message_text(int32_t exit_code) {
  switch (exit_code) {
    // Only these two codes show nothing; any other value, 0 included, names a sub-project.
    case -1:
    case std::numeric_limits<int32_t>::min():
      return std::nullopt;
    case -2:
      return "When compiled, exit to end screen";
    case -3:
      return "When compiled, exit directly to Windows";
    default:
      return "When compiled, exit to sub-project " + std::to_string(exit_code);
  }
}

std::string track_message_text(int32_t recorded_bytes) {
  constexpr int32_t kTrackBytesPerSecond = 720;
  // Whole seconds, rounded down: 1500 bytes give 2 seconds, and under 720 bytes give 0.
  return "A " + std::to_string(recorded_bytes / kTrackBytesPerSecond) +
         " seconds track was successfully recorded!|Use the 'Save Recorded Track As' tool to|"
         "save it as a new track-type element's aspect";
}

}  // namespace vexor
