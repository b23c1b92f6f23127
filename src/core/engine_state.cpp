#include "core/engine_state.h"

#include "core/input_poll.h"
#include "platform/signals/stop_signals.h"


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
  // A stop signal presses Esc on every other pump until the job has
  // unwound: boxes take their last button, tools and screens close as for
  // a person. The pumps in between let a loop that reads the key queue dry
  // see it empty.
  static unsigned pumps_since_signal = 0;
  if (platform::stop_signal() != 0 && (pumps_since_signal++ & 1) == 0)
    s.input.on_message(platform::WindowMessage{platform::WindowMessage::Kind::kKeyDown, kEscScanCode});
  read_mouse();
}

}  // namespace vexor
