/*
 * Clears the first-render flag on every call, even while rendering is disabled. When rendering is
 * enabled, it syncs the scene, draws, commits sound and counts the frame.
 */
#include "sim/render_step.h"

#include "core/engine_state.h"
#include "core/run_state.h"
#include "present/render_pass.h"
#include "present/sound.h"
#include "sim/scene_sync.h"

namespace vexor {

void render_step() {
  RunState& run = run_state();
  const bool first = run.first_render;
  run.first_render = false;
  if (!engine().render_enabled) return;
  scene_sync();
  render_pass(!first);
  sound_commit();
  ++run.frames_rendered;
}

}  // namespace vexor
