// The render pass: every camera that is on and visible draws the scene into
// its viewport (hood, main scene, overlays, volume shadows), then counters,
// sprites and the screen texts go on top and the picture is flipped to the
// screen. The look-at and chrome lists made during the frame are used up.
#pragma once

namespace vexor {

// `flip` false keeps the picture in the back buffer (the first picture of a
// run is drawn that way).
void render_pass(bool flip);

}  // namespace vexor
