// The render step: element state into the scene, then the render pass of
// every camera with the 2D layers and texts, flipped to the screen (except
// the first picture of a run). Nothing happens while rendering is disabled
// (the window is inactive).
#pragma once

namespace vexor {

void render_step();

}  // namespace vexor
