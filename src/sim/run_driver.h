// Runs a loaded project at the fixed logic rate until a brain ends it, Esc
// is read, or the harness step limit is reached.
#pragma once

#include <cstdint>

namespace vexor {

inline constexpr int kLogicStepsPerSecond = 30;

struct RunOutcome {
  int64_t steps = 0;            // logic steps run
  bool ended_by_escape = false;
  int32_t recorded_track_bytes = 0;  // length of the track recording when the run ended
};

RunOutcome run_project();

}  // namespace vexor
