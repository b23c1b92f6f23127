// Clipping against the near and far planes, the guard band and user planes.
#include <gtest/gtest.h>

#include "raster/raster_rig.h"

namespace vexor {
namespace {

using raster::ClipVertex;
using raster::RenderState;
using test::view_vertex;

int differing_pixels(const display::Surface& a, const display::Surface& b) {
  int n = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) n += a.read(x, y) != b.read(x, y);
  return n;
}

TEST(RasterClip, TriangleThroughTheNearPlaneMatchesItsHandClippedPart) {
  // A floor triangle with one corner behind the eye (w < 0). The near plane
  // is view depth 1; the edges to that corner cross it at x = -/+0.625.
  test::RasterRig clipped(64, 64), by_hand(64, 64);
  RenderState s;
  s.cull = raster::CullMode::kNone;
  for (test::RasterRig* rig : {&clipped, &by_hand}) rig->rasterizer.set_state(s);
  clipped.rasterizer.draw_triangle(view_vertex(-1, -1, 4, 0xFFFF8000), view_vertex(0, -1, -4, 0xFFFF8000),
                                   view_vertex(1, -1, 4, 0xFFFF8000));
  const ClipVertex quad[4] = {view_vertex(-1, -1, 4, 0xFFFF8000), view_vertex(-0.625f, -1, 1, 0xFFFF8000),
                              view_vertex(0.625f, -1, 1, 0xFFFF8000), view_vertex(1, -1, 4, 0xFFFF8000)};
  by_hand.rasterizer.draw_triangle(quad[0], quad[1], quad[2]);
  by_hand.rasterizer.draw_triangle(quad[0], quad[2], quad[3]);
  EXPECT_GT(by_hand.count_not(0), 500);
  EXPECT_LE(differing_pixels(clipped.surface, by_hand.surface), 2);
  EXPECT_EQ(clipped.rasterizer.stats().triangles_drawn, 1u);
  // Nothing in front of the near plane reaches the depth buffer.
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) EXPECT_GE(clipped.depth.at(x, y), 0.0f);
}

TEST(RasterClip, WhatLiesOutsideTheDepthRangeOrAPlaneIsNotDrawn) {
  const struct {
    const char* name;
    float z0, z1, z2;  // view depths of the three corners
    int planes;        // user planes: 0 none, 1 keep-all, 2 keep-none
    bool drawn;
  } cases[] = {
      {"in front", 3, 3, 3, 0, true},
      {"behind the near plane", 0.5f, 0.9f, 0.2f, 0, false},
      {"behind the eye", -3, -2, -5, 0, false},
      {"beyond the far plane", 150, 120, 101, 0, false},
      {"across the far plane", 50, 150, 150, 0, true},
      {"plane keeping all", 3, 3, 3, 1, true},
      {"plane keeping none", 3, 3, 3, 2, false},
  };
  for (const auto& c : cases) {
    test::RasterRig rig(32, 32);
    RenderState s;
    s.cull = raster::CullMode::kNone;
    if (c.planes == 1) s.clip_planes[0] = {0, 0, 0, 1};   // w >= 0
    if (c.planes == 2) s.clip_planes[0] = {0, 0, 0, -1};  // w <= 0
    s.clip_plane_count = c.planes ? 1 : 0;
    rig.rasterizer.set_state(s);
    rig.rasterizer.draw_triangle(view_vertex(-0.5f * c.z0, -0.5f * c.z0, c.z0), view_vertex(0, 0.5f * c.z1, c.z1),
                                 view_vertex(0.5f * c.z2, -0.5f * c.z2, c.z2));
    EXPECT_EQ(rig.count_not(0) > 0, c.drawn) << c.name;
    EXPECT_EQ(rig.rasterizer.stats().triangles_drawn, c.drawn ? 1u : 0u) << c.name;
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) ASSERT_LE(rig.depth.at(x, y), 1.0f) << c.name;
  }
}

TEST(RasterClip, HugeTriangleFillsTheViewportExactly) {
  // Far beyond the guard band on every side: clipped there, then scissored.
  test::RasterRig rig(48, 40);
  rig.rasterizer.set_viewport({5, 3, 30, 20});
  RenderState s;
  s.cull = raster::CullMode::kNone;
  rig.rasterizer.set_state(s);
  rig.rasterizer.draw_triangle(view_vertex(-5000, -5000, 5), view_vertex(0, 9000, 5), view_vertex(5000, -5000, 5));
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 48; ++x) {
      const bool inside = x >= 5 && x < 35 && y >= 3 && y < 23;
      EXPECT_EQ(rig.surface.read(x, y) != 0, inside) << x << ", " << y;
    }
}

}  // namespace
}  // namespace vexor
