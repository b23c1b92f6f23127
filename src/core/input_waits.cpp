#include "core/input_waits.h"

#include <thread>

#include "core/engine_state.h"
#include "core/input_poll.h"
#include "platform/signals/stop_signals.h"

namespace vexor {

namespace {

bool any_key_down() {
  for (int code = 1; code < platform::kScanCodeCount; ++code)
    if (key_down_now(code)) return true;
  return false;
}

// Pumps (reading the mouse) until `done` holds; once under the null window,
// whose state only changes when a script step is due. A stop signal ends
// every wait: nobody is going to press the key it waits for.
template <typename Done>
void pump_until(Done done) {
  EngineState& s = engine();
  if (!s.window) return;
  do {
    pump_messages();
    if (s.window->headless() || done() || platform::stop_signal() != 0) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  } while (true);
}

bool input_down_after_poll() {
  poll_joysticks();
  return any_input_down();
}

}  // namespace

void wait_mouse_release() {
  pump_until([] { return engine().input.mouse.buttons == 0; });
}

void flush_keyboard() {
  constexpr int kFlushRounds = 20;
  for (int i = 0; i < kFlushRounds; ++i) {
    pump_until([] { return !any_key_down(); });
    if (any_key_poll() != 0) pump_until([] { return any_key_poll() == 0; });
  }
  engine().input.keys.clear();
}

void drain_input() {
  do pump_messages();
  while (engine().input.read_key() != 0);
}

void wait_any_input() {
  pump_until([] { return !input_down_after_poll(); });
  pump_until([] { return input_down_after_poll(); });
}

void wait_click() {
  pump_until([] { return engine().input.mouse.buttons == 0; });
  pump_until([] { return engine().input.mouse.buttons != 0; });
}

}  // namespace vexor
