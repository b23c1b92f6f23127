/*
 * Saves at most one screenshot per job, at the moment the harness options name. The run driver
 * calls screenshot_first_picture, screenshot_after_step and screenshot_after_run as a run goes on,
 * and screenshot_at_job_end closes the job. All of them share one process-wide ScreenshotState:
 * its taken flag stops any later save once a save was tried, and its error is reported at job end.
 */
#include "core/screenshot.h"

#include "core/engine_state.h"

namespace vexor {

namespace {

struct ScreenshotState {
  bool taken = false;
  std::string error;
};

ScreenshotState& state() {
  static ScreenshotState s;
  return s;
}

// Saves the front buffer, the picture shown, or with `drawn` the back
// buffer, the picture drawn last.
void take(bool drawn = false) {
  EngineState& s = engine();
  ScreenshotState& shot = state();
  // The flag is set before the display check, so a failed attempt also counts as the one save and
  // is not retried.
  if (shot.taken || s.harness.screenshot_file.empty()) return;
  shot.taken = true;
  if (!s.display) {
    shot.error = "no display to take " + s.harness.screenshot_file + " from";
    return;
  }
  display::save_png(drawn ? s.display->back() : s.display->front(), s.harness.screenshot_file, &shot.error);
}

}  // namespace

void screenshot_first_picture() {
  const HarnessOptions& h = engine().harness;
  // A negative screenshot_step means no step was asked; with zero harness steps the first picture
  // is then the last one too.
  if (h.screenshot_step == 0 || (h.screenshot_step < 0 && h.steps == 0)) take(true);
}

void screenshot_after_step(int64_t step) {
  if (engine().harness.screenshot_step == step) take();
}

void screenshot_after_run(int64_t steps) {
  int64_t wanted = engine().harness.screenshot_step;
  if (wanted < 0 || wanted == steps) take();
}

bool screenshot_at_job_end(std::string* error) {
  const HarnessOptions& h = engine().harness;
  ScreenshotState& shot = state();
  if (h.screenshot_file.empty()) return true;
  if (!shot.taken && h.screenshot_step >= 0) {
    *error = "the job ended before logic step " + std::to_string(h.screenshot_step) + "; no screenshot written";
    return false;
  }
  take();
  if (!shot.error.empty()) {
    *error = shot.error;
    return false;
  }
  return true;
}

}  // namespace vexor
