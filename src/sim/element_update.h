// The per-step element update: every element that is on and not disabled
// runs its brain, in index order, and counts the step in its timer; then the
// start countdowns and the step counter advance. A brain that a run-time
// guard stops ends the run through the run-time error box.
#pragma once

namespace vexor {

void element_update();

}  // namespace vexor
