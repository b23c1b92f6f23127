#include "shell/shell_state.h"

#include "fixed/random.h"

namespace vexor {

ShellState& shell() {
  static ShellState state;
  return state;
}

void pump_messages() {
  ShellState& s = shell();
  poll_counter_advance();  // random draws depend on how often input was polled
  if (!s.window) return;
  s.window->pump([&](const platform::WindowMessage& m) { s.input.on_message(m); });
}

}  // namespace vexor
