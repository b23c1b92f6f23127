/*
 * Flips the display and, with a window, presents the new front buffer.
 */
#include "core/presentation.h"

#include "core/engine_state.h"

namespace vexor {

bool display_flip() {
  EngineState& s = engine();
  if (!s.display || !s.display->flip()) return false;
  if (s.window) s.window->present(s.display->front());
  return true;
}

}  // namespace vexor
