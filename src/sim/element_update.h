// The per-step element update: every element that is on and not disabled
// runs its brain, in index order, and counts the step in its timer; then the
// start countdowns and the step counter advance.
#pragma once

namespace vexor {

void element_update();

}  // namespace vexor
