// Triangles drawn from prepared vertices against the same triangles drawn
// from their ClipVertex corners: every colour, every depth value, the
// counts and the early rejection must agree, whether the triangle goes
// through unclipped, is cut by the clipper or is dropped.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/raster/front.h"
#include "raster/raster_rig.h"

namespace vexor {
namespace {

using raster::ClipVertex;
using raster::CullMode;
using raster::PreparedVertex;
using raster::RenderState;
using test::view_vertex;

// The side of each square target and of the default viewport.
constexpr int kSize = 48;

// Each value selects the state or viewport changes made in the switch below.
enum class Setting {
  kPlain,
  kTextured,       // perspective-correct texture coordinates
  kAffine,         // texture coordinates without perspective
  kHalfPlane,      // a user plane keeping x >= 0
  kNoPlane,        // a user plane keeping nothing
  kLinearFog,      // fog from each corner's w
  kVertexFog,      // fog given per corner, one beyond 0..1
  kInnerViewport,  // a viewport off the target's corner with a narrowed depth range
  kWireframe,
};

// Each case is drawn from ClipVertex corners and from the same corners prepared, on one thread and
// on two. The test compares whether anything is drawn, every pixel and depth value, three
// counters, and the early rejection answer.
TEST(RasterPrepared, DrawsWhatTheClipVertexPathDraws) {
  const struct {
    const char* name;
    float corners[3][3];  // view-space x, y, z
    CullMode cull;
    Setting setting;
    bool draws;  // some pixel is written
  } cases[] = {
      {"inside", {{-1, -1, 4}, {0, 1, 4}, {1, -1, 4}}, CullMode::kCounterClockwise, Setting::kPlain, true},
      {"textured", {{-1, -1, 3}, {0, 1, 6}, {1, -1, 9}}, CullMode::kCounterClockwise, Setting::kTextured, true},
      {"affine texture", {{-1, -1, 3}, {0, 1, 6}, {1, -1, 9}}, CullMode::kNone, Setting::kAffine, true},
      {"through the near plane", {{-1, -1, 4}, {0, -1, -4}, {1, -1, 4}}, CullMode::kNone, Setting::kTextured,
       true},
      {"past the guard band", {{-40, -1, 4}, {0, 1, 4}, {1, -1, 4}}, CullMode::kNone, Setting::kPlain, true},
      {"beyond the far plane", {{-1, -1, 150}, {0, 1, 120}, {1, -1, 101}}, CullMode::kNone, Setting::kPlain,
       false},
      {"behind the eye", {{-1, -1, -3}, {0, 1, -2}, {1, -1, -5}}, CullMode::kNone, Setting::kPlain, false},
      {"facing away", {{-1, -1, 4}, {1, -1, 4}, {0, 1, 4}}, CullMode::kCounterClockwise, Setting::kPlain, false},
      {"facing, clockwise culled", {{-1, -1, 4}, {0, 1, 4}, {1, -1, 4}}, CullMode::kClockwise, Setting::kPlain,
       false},
      {"sliver", {{-1, 0, 4}, {0, 0.0004f, 4}, {1, 0, 4}}, CullMode::kNone, Setting::kPlain, false},
      {"corners in a line", {{-1, -1, 4}, {0, 0, 4}, {1, 1, 4}}, CullMode::kNone, Setting::kPlain, false},
      {"cut by a user plane", {{-1, -1, 4}, {0, 1, 4}, {1, -1, 4}}, CullMode::kNone, Setting::kHalfPlane, true},
      {"outside a user plane", {{-1, -1, 4}, {0, 1, 4}, {1, -1, 4}}, CullMode::kNone, Setting::kNoPlane, false},
      {"linear fog", {{-2, -2, 3}, {0, 2, 5}, {2, -2, 7}}, CullMode::kNone, Setting::kLinearFog, true},
      {"fog per corner", {{-1, -1, 4}, {0, 1, 4}, {1, -1, 4}}, CullMode::kNone, Setting::kVertexFog, true},
      {"fog per corner, clipped", {{-1, -1, 4}, {0, -1, -4}, {1, -1, 4}}, CullMode::kNone, Setting::kVertexFog,
       true},
      {"inner viewport", {{-1, -1, 3}, {0, 1, 6}, {1, -1, 9}}, CullMode::kNone, Setting::kInnerViewport, true},
      {"wire frame", {{-1, -1, 4}, {0, 1, 4}, {1, -1, 4}}, CullMode::kCounterClockwise, Setting::kWireframe,
       true},
      {"wire frame facing away", {{-1, -1, 4}, {1, -1, 4}, {0, 1, 4}}, CullMode::kCounterClockwise,
       Setting::kWireframe, false},
  };
  const auto texture = test::checkerboard(16, 16, 4, 0xFFE0E0E0, 0xFF204080);
  // Alphas, specular colours and texture coordinates all differ by corner, so a corner mixed up or
  // interpolated wrongly changes pixels.
  const uint32_t diffuse[3] = {0xFFFF8000, 0xC000FF40, 0x802040FF};
  const uint32_t specular[3] = {0x00102030, 0x00403020, 0x00000080};
  const float uv[3][2] = {{0, 0}, {2.5f, -1}, {-0.5f, 3}};
  const float fog[3] = {0.0f, 0.5f, 1.5f};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RenderState s;
    s.cull = c.cull;
    // Specular is on in every case, so specular colours pass through both paths.
    s.specular = true;
    raster::Viewport viewport{0, 0, kSize, kSize};
    switch (c.setting) {
      case Setting::kTextured: s.texture = texture.get(); break;
      case Setting::kAffine:
        s.texture = texture.get();
        s.perspective = false;
        break;
      case Setting::kHalfPlane:
        s.clip_planes[0] = {1, 0, 0, 0};
        s.clip_plane_count = 1;
        break;
      case Setting::kNoPlane:
        s.clip_planes[0] = {0, 0, 0, -1};  // w <= 0
        s.clip_plane_count = 1;
        break;
      case Setting::kLinearFog: s.fog = {raster::FogMode::kLinear, 3.5f, 6.5f, 0x406080}; break;
      case Setting::kVertexFog: s.fog = {raster::FogMode::kVertex, 0, 1, 0xFFFFFF}; break;
      // Origin (7, 5), 30x36 inside the 48x48 target, with depths mapped into 0.25..0.75.
      case Setting::kInnerViewport: viewport = {7, 5, 30, 36, 0.25f, 0.75f}; break;
      case Setting::kWireframe: s.shade = raster::ShadeMode::kWireframe; break;
      case Setting::kPlain: break;
    }
    ClipVertex v[3];
    PreparedVertex p[3];
    raster::CornerColours colours;
    for (int i = 0; i < 3; ++i) {
      v[i] = view_vertex(c.corners[i][0], c.corners[i][1], c.corners[i][2], diffuse[i], uv[i][0], uv[i][1]);
      v[i].specular = specular[i];
      v[i].fog = fog[i];
      // Prepared vertices depend on the state and the viewport, so both are settled before this
      // loop.
      p[i] = raster::prepare_vertex(s, viewport, v[i]);
      // The prepared path takes corner colours apart from the positions, so they come from the
      // same arrays as the ClipVertex colours.
      colours.diffuse[i] = diffuse[i];
      colours.specular[i] = specular[i];
    }
    // Rejection from prepared vertices must give the same answer as rejection from ClipVertex
    // corners with the viewport.
    EXPECT_EQ(raster::draws_nothing(s, p[0], p[1], p[2]), raster::draws_nothing(s, viewport, v[0], v[1], v[2]));

    // Drawn at once and queued for two threads.
    for (int threads : {1, 2}) {
      SCOPED_TRACE(threads);
      // The thread count is set globally; it is set back to 0 after all cases.
      raster::set_raster_threads(threads);
      test::RasterRig by_corners(kSize, kSize), by_prepared(kSize, kSize);
      // Both rigs get the same viewport and state and open a batch before drawing.
      for (test::RasterRig* rig : {&by_corners, &by_prepared}) {
        rig->reset(0x101010);
        rig->rasterizer.set_viewport(viewport);
        rig->rasterizer.set_state(s);
        rig->rasterizer.begin_batch();
      }
      by_corners.rasterizer.draw_triangle(v[0], v[1], v[2]);
      by_prepared.rasterizer.draw_triangle(p[0], p[1], p[2], colours);
      // Pixels and counters are read only after both batches have ended.
      by_corners.rasterizer.end_batch();
      by_prepared.rasterizer.end_batch();

      // `draws` says only whether any pixel differs from the background used in reset.
      EXPECT_EQ(by_corners.count_not(0x101010) > 0, c.draws);
      int colour_differences = 0, depth_differences = 0;
      for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
          // Colours and depths must match exactly, with no tolerance.
          colour_differences += by_corners.surface.read(x, y) != by_prepared.surface.read(x, y);
          depth_differences += by_corners.depth.at(x, y) != by_prepared.depth.at(x, y);
        }
      EXPECT_EQ(colour_differences, 0);
      EXPECT_EQ(depth_differences, 0);
      const raster::RasterStats &a = by_corners.rasterizer.stats(), &b = by_prepared.rasterizer.stats();
      EXPECT_EQ(a.triangles_submitted, b.triangles_submitted);
      EXPECT_EQ(a.triangles_drawn, b.triangles_drawn);
      EXPECT_EQ(a.pixels_written, b.pixels_written);
    }
  }
  // Set back to 0 so that the count set in the loop does not carry into later tests.
  raster::set_raster_threads(0);
}

}  // namespace
}  // namespace vexor
