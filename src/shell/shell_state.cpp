#include "shell/shell_state.h"

namespace vexor {

ShellState& shell() {
  static ShellState state;
  return state;
}

void pump_messages() {
  ShellState& s = shell();
  if (!s.window) return;
  s.window->pump([&](const platform::WindowMessage& m) { s.input.on_message(m); });
}

}  // namespace vexor
