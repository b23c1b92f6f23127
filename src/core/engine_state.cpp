#include "core/engine_state.h"

#include "core/input_poll.h"


namespace vexor {

EngineState& engine() {
  static EngineState state;
  return state;
}

void pump_messages() {
  EngineState& s = engine();
  poll_counter_advance();  // random draws depend on how often input was polled
  if (!s.window) return;
  s.window->pump([&](const platform::WindowMessage& m) {
    if (m.kind == platform::WindowMessage::Kind::kActivate)
      s.render_enabled = m.active;
    else
      s.input.on_message(m);
  });
  read_mouse();
}

}  // namespace vexor
