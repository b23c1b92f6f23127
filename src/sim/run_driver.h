// Runs a loaded project at the fixed logic rate until a brain ends it, Esc
// is read, the harness step limit is reached or a stop signal comes.
#pragma once

#include <cstdint>

namespace vexor {

inline constexpr int kLogicStepsPerSecond = 30;

// What ended a run.
enum class RunEnd {
  kBrain,       // a brain asked to end the game
  kEscape,      // Esc was read
  kStepLimit,   // the harness's --steps limit was reached
  kStopSignal,  // SIGINT or SIGTERM (see platform/signals)
};

struct RunOutcome {
  int64_t steps = 0;            // logic steps run
  RunEnd ended_by = RunEnd::kBrain;
  int32_t recorded_track_bytes = 0;  // length of the track recording when the run ended
};

RunOutcome run_project();

}  // namespace vexor
