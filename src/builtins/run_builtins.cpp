/*
 * Brains read the maximum frame rate from the run state and change it through max_framerate_set.
 */
#include "builtins/run_builtins.h"

#include "core/run_state.h"

namespace vexor {

VEXOR_BUILTIN(builtin_max_framerate) { return run_state().max_framerate; }

VEXOR_BUILTIN(builtin_max_framerate_set) {
  max_framerate_set(a1);
  return 0;
}

}  // namespace vexor
