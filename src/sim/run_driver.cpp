#include "sim/run_driver.h"

#include <cstring>

#include "shell/arena.h"
#include "shell/shell_state.h"

namespace vexor {

namespace {
constexpr int kEscapeScanCode = 1;
}

RunOutcome run_project() {
  ShellState& s = shell();
  RunOutcome outcome;
  std::memset(arena().globals, 0, sizeof arena().globals);
  s.exit_code = -1;
  s.logic_steps = 0;

  constexpr int64_t period = kTicksPerSecond / kLogicStepsPerSecond;
  int64_t deadline = s.clock->now() + period;
  for (;;) {
    // The harness's step limit ends the run as if Esc were read.
    if (s.harness.steps >= 0 && outcome.steps >= s.harness.steps) {
      outcome.ended_by_escape = true;
      break;
    }
    if (s.window) s.window->set_step(outcome.steps);
    pump_messages();
    int scan = s.input.read_key();
    s.logic_steps = ++outcome.steps;
    if (s.exit_code != -1) break;
    if (scan == kEscapeScanCode) {
      outcome.ended_by_escape = true;
      break;
    }
    // Never skip or advance a logic step: wait for its deadline.
    s.clock->wait_until(deadline);
    deadline += period;
  }
  return outcome;
}

}  // namespace vexor
