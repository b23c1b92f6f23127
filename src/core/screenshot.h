// The harness's screenshot: the display's front buffer, the picture the
// window shows, saved as PNG at the display mode's size. Without a step it
// is the picture shown after a run's last logic step (or at the end of a job
// that runs no project); with a step, the picture shown after that step.
#pragma once

#include <cstdint>
#include <string>

namespace vexor {

// A run drew its first picture, before any logic step. That render is not
// flipped, so nothing is shown yet: the picture saved for step 0 (or for a
// run of no steps) is this one, from the back buffer.
void screenshot_first_picture();

// After logic step `step` of a run; saves when the harness asked for this
// step. At most one save per job.
void screenshot_after_step(int64_t step);

// A run ended after `steps` steps.
void screenshot_after_run(int64_t steps);

// The end of the job: saves now when nothing was saved and no step was
// asked for. False with a message when the asked step never came or the
// file could not be written.
bool screenshot_at_job_end(std::string* error);

}  // namespace vexor
