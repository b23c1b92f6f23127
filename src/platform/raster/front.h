// What the rasterizer front offers callers doing their own vertex work:
// telling early that a triangle would draw nothing, and a knob for
// measuring where frame time goes.
#pragma once

#include <cstdint>

#include "platform/raster/raster.h"

namespace vexor::raster {

// True when Rasterizer::draw_triangle, with this state and viewport, would
// draw nothing of the triangle, judged from the positions alone: it lies
// wholly outside a clip plane, or inside them all and faces away or has no
// area on the pixel grid. False when only drawing can tell (it needs
// clipping, or is a wire frame). A caller may then leave it out without
// lighting its corners; it is not counted as submitted.
bool draws_nothing(const RenderState& state, const Viewport& viewport, const ClipVertex& a, const ClipVertex& b,
                   const ClipVertex& c);

// How far every rasterizer of the process takes its triangles. Anything but
// kAll leaves the pictures unfinished: for benchmarks splitting frame time.
enum class Stages : uint8_t {
  kAll,
  kNoSpans,  // set-up and edge walking, no pixel touched
  kNoFill,   // clipping and projection only
  kNoClip,   // triangles stop on arrival
};
void set_measured_stages(Stages stages);

}  // namespace vexor::raster
