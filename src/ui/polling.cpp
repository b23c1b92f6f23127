/*
 * Decides who answers a screen and runs one input pass for the screen loops. driver tells apart a
 * visible window, a headless run fed by an input file and a run with nobody to answer. The loops
 * call poll_pass each pass and idle between passes, and they use script_ended and end_job_waiting
 * when a script runs dry.
 */
#include "ui/polling.h"

#include <chrono>
#include <cstdio>
#include <string>

#include "core/engine_state.h"
#include "core/message_box.h"
#include "core/run_state.h"
#include "core/input_waits.h"
#include "ui/present.h"

namespace vexor::ui {

Driver driver() {
  const EngineState& s = engine();
  // Without a window nobody can answer: screens are answered at once.
  if (!s.window) return Driver::kNoScript;
  if (!s.window->headless()) return Driver::kPerson;
  return s.harness.input_file.empty() ? Driver::kNoScript : Driver::kScript;
}

KeyEvent poll_pass() {
  EngineState& s = engine();
  if (s.window && s.window->headless()) {
    // In a headless run each pass counts as one frame: the step counter and any virtual clock
    // advance, so scripted time moves.
    s.window->set_step(s.window->step() + 1);
    if (s.clock && s.clock->is_virtual()) s.clock->advance(run_state().frame_period);
  }
  pump_messages();
  KeyEvent key;
  key.scan_code = s.input.read_key();
  if (s.input.current.text[0]) key.typed = std::string(1, s.input.current.text[0]);
  return key;
}

bool script_ended() {
  const EngineState& s = engine();
  // The script counts as ended only once it is used up and no key is still held.
  return s.window && s.window->headless() && s.window->script_used_up() && s.input.keys.held == 0;
}

void minimise_and_wait(int grace_ms) {
  EngineState& s = engine();
  if (driver() != Driver::kPerson) return;
  s.window->minimise();
  const auto start = std::chrono::steady_clock::now();
  bool was_minimised = false;
  // Waits until the window is restored after being minimised, or gives up after grace_ms if it
  // never minimised.
  for (;;) {
    pump_messages();
    const bool now_minimised = s.window->minimised();
    if (was_minimised && !now_minimised) break;
    was_minimised = now_minimised;
    if (!was_minimised && std::chrono::steady_clock::now() - start > std::chrono::milliseconds(grace_ms)) break;
    idle();
  }
  s.render_enabled = true;
  wait_mouse_release();
  present();
}

void end_job_waiting(std::string_view what) {
  abandon_job("the input script ended while " + std::string(what) + " waited for an answer");
}

}  // namespace vexor::ui

#include <chrono>
#include <thread>

#include "core/input_waits.h"

namespace vexor::ui {

void wait_release() {
  if (driver() != Driver::kScript) {
    wait_mouse_release();
    return;
  }
  pump_messages();
  while (engine().input.mouse.buttons != 0 && !engine().window->script_used_up()) poll_pass();
}

void flush_input() { flush_keyboard(); }

void idle() {
  // Only a person's run sleeps; scripted passes run at full speed.
  if (driver() == Driver::kPerson) std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

}  // namespace vexor::ui
