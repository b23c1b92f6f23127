// What the rasterizer front offers callers doing their own vertex work:
// vertices prepared once and shared by the triangles that use them, telling
// early that a triangle would draw nothing, and a knob for measuring where
// frame time goes.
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

// What drawing derives from a vertex's position, texture coordinates and fog
// alone, worked out once by prepare_vertex for callers whose triangles share
// vertices, and taken by Rasterizer::draw_triangle in place of ClipVertex
// corners with the same results. The values hold for the clip planes,
// perspective and fog of the state and for the viewport they were prepared
// under; when any of those changes the vertices must be prepared again
// (texture, shading, culling, depth and blending may change freely).
struct PreparedVertex {
  float x = 0, y = 0, z = 0, w = 1;  // clip space, as given
  float u = 0, v = 0;
  float fog = 1;         // the fog factor under the state: 1 = clear, 0 = fog colour
  uint32_t outcode = 0;  // the clip planes (near, far, guard band, user) it lies outside of
  bool in_front = false;  // w > 0: the screen values below are set
  bool on_grid = false;   // within the coordinates triangle set-up accepts: X and Y are set
  int32_t X = 0, Y = 0;   // the screen position snapped to 1/16 pixel
  float sx = 0, sy = 0;   // the screen position in pixels of the target
  float depth = 0;        // in depth-buffer units
  float q = 1;            // 1/w, or 1 without perspective
  float uq = 0, vq = 0;   // u * q, v * q
};
PreparedVertex prepare_vertex(const RenderState& state, const Viewport& viewport, const ClipVertex& v);
// The same, written straight into `out` (a vertex cache's slot): no copy of
// a returned vertex, whose narrow stores the copy's wide loads would wait on.
void prepare_vertex(const RenderState& state, const Viewport& viewport, const ClipVertex& v, PreparedVertex* out);

// The colours of a triangle's corners, which a prepared vertex leaves out.
struct CornerColours {
  uint32_t diffuse[3] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
  uint32_t specular[3] = {0, 0, 0};
};

// draws_nothing for the ClipVertex corners a, b and c were prepared from.
bool draws_nothing(const RenderState& state, const PreparedVertex& a, const PreparedVertex& b,
                   const PreparedVertex& c);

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
