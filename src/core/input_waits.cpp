#include "core/input_waits.h"

#include <thread>

#include "core/engine_state.h"

namespace vexor {

namespace {

bool any_key_down() {
  const auto& w = engine().window;
  for (int code = 1; code < platform::kScanCodeCount; ++code)
    if (w->key_down(code)) return true;
  return false;
}

// Pumps until `done` holds; once under the null window, whose state only
// changes when a script step is due.
template <typename Done>
void pump_until(Done done) {
  EngineState& s = engine();
  if (!s.window) return;
  do {
    pump_messages();
    if (s.window->headless() || done()) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  } while (true);
}

}  // namespace

void wait_mouse_release() {
  pump_until([] { return engine().window->mouse().buttons == 0; });
}

void flush_keyboard() {
  constexpr int kFlushRounds = 20;
  for (int i = 0; i < kFlushRounds; ++i) pump_until([] { return !any_key_down(); });
  engine().input.keys.clear();
}

void drain_input() {
  do pump_messages();
  while (engine().input.read_key() != 0);
}

}  // namespace vexor
