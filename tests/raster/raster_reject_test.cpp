// Telling from positions alone that a triangle would draw nothing: whatever
// is rejected early draws nothing when drawn in full, and what faces away or
// lies wholly outside a plane is rejected, so callers can skip lighting it.
#include <gtest/gtest.h>

#include "platform/raster/front.h"
#include "raster/raster_rig.h"

namespace vexor {
namespace {

using raster::ClipVertex;
using raster::CullMode;
using raster::RenderState;
using test::view_vertex;

TEST(RasterReject, RejectsOnlyTrianglesThatWouldDrawNothing) {
  enum Planes { kNone, kKeepNone };
  const struct {
    const char* name;
    float corners[3][3];  // view-space x, y, z
    CullMode cull;
    raster::ShadeMode shade;
    Planes planes;
    bool rejected;
    bool draws;  // when drawn in full
  } cases[] = {
      {"facing", {{-1, -1, 4}, {0, 1, 4}, {1, -1, 4}}, CullMode::kCounterClockwise, raster::ShadeMode::kGouraud,
       kNone, false, true},
      {"facing away", {{-1, -1, 4}, {1, -1, 4}, {0, 1, 4}}, CullMode::kCounterClockwise,
       raster::ShadeMode::kGouraud, kNone, true, false},
      {"facing away, no culling", {{-1, -1, 4}, {1, -1, 4}, {0, 1, 4}}, CullMode::kNone,
       raster::ShadeMode::kGouraud, kNone, false, true},
      {"facing, clockwise culled", {{-1, -1, 4}, {0, 1, 4}, {1, -1, 4}}, CullMode::kClockwise,
       raster::ShadeMode::kFlat, kNone, true, false},
      // Its corners differ by far less than 1/16 pixel across: no area once snapped.
      {"sliver", {{-1, 0, 4}, {0, 0.0004f, 4}, {1, 0, 4}}, CullMode::kNone, raster::ShadeMode::kGouraud, kNone,
       true, false},
      {"before the near plane", {{-1, -1, 0.5f}, {0, 1, 0.5f}, {1, -1, 0.5f}}, CullMode::kNone,
       raster::ShadeMode::kGouraud, kNone, true, false},
      {"left of the guard band", {{-30, -1, 4}, {-25, 1, 4}, {-20, -1, 4}}, CullMode::kNone,
       raster::ShadeMode::kGouraud, kNone, true, false},
      {"outside a user plane", {{-1, -1, 4}, {0, 1, 4}, {1, -1, 4}}, CullMode::kNone, raster::ShadeMode::kGouraud,
       kKeepNone, true, false},
      // Cut by the near plane: only drawing can tell what is left of it.
      {"across the near plane, facing away", {{-1, -1, 4}, {1, -1, 4}, {0, 1, 0.5f}}, CullMode::kCounterClockwise,
       raster::ShadeMode::kGouraud, kNone, false, false},
      // Wire frames are culled their own way, when drawn.
      {"wire frame facing away", {{-1, -1, 4}, {1, -1, 4}, {0, 1, 4}}, CullMode::kCounterClockwise,
       raster::ShadeMode::kWireframe, kNone, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RenderState s;
    s.cull = c.cull;
    s.shade = c.shade;
    if (c.planes == kKeepNone) {
      s.clip_planes[0] = {0, 0, 0, -1};  // w <= 0
      s.clip_plane_count = 1;
    }
    ClipVertex v[3];
    for (int i = 0; i < 3; ++i) v[i] = view_vertex(c.corners[i][0], c.corners[i][1], c.corners[i][2], 0xFFFF8000);

    test::RasterRig drawn(64, 64);
    drawn.rasterizer.set_state(s);
    const bool rejected = raster::draws_nothing(s, drawn.rasterizer.viewport(), v[0], v[1], v[2]);
    EXPECT_EQ(rejected, c.rejected);
    drawn.rasterizer.draw_triangle(v[0], v[1], v[2]);
    EXPECT_EQ(drawn.count_not(0) > 0, c.draws);
    EXPECT_EQ(drawn.rasterizer.stats().triangles_drawn, c.draws ? 1u : 0u);
  }
}

}  // namespace
}  // namespace vexor
