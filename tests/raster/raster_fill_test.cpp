// Coverage, depth ordering, clipping and target formats, checked pixel by
// pixel against simple independent models.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "platform/display/surface.h"
#include "raster/raster_rig.h"

namespace vexor {
namespace {

using raster::ClipVertex;
using raster::RenderState;
using raster::ScreenVertex;
using test::view_vertex;

ScreenVertex sv(float x, float y, uint32_t colour = 0xFFFFFFFF) {
  ScreenVertex v;
  v.x = x;
  v.y = y;
  v.z = 0.5f;
  v.diffuse = colour;
  return v;
}

// Per pixel, how many of the given screen triangles drew it (each drawn
// alone into a cleared surface).
std::vector<int> coverage(const std::vector<std::array<ScreenVertex, 3>>& triangles, int w, int h) {
  std::vector<int> count(static_cast<size_t>(w) * h, 0);
  test::RasterRig rig(w, h);
  RenderState s;
  s.cull = raster::CullMode::kNone;
  s.depth_test = false;
  rig.rasterizer.set_state(s);
  for (const auto& t : triangles) {
    rig.reset();
    rig.rasterizer.draw_screen_triangle(t[0], t[1], t[2]);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) count[static_cast<size_t>(y) * w + x] += rig.surface.read(x, y) != 0;
  }
  return count;
}

double snapped(float v) { return std::floor(double(v) * 16 + 0.5) / 16; }

// Independent model: the pixel centre lies inside the convex polygon (either
// winding) by more than `margin` pixels, corners snapped to 1/16 pixel as the
// rasterizer snaps them, by double-precision edge tests.
bool centre_inside(const std::vector<std::array<float, 2>>& poly, int px, int py, double margin) {
  const double cx = px + 0.5, cy = py + 0.5;
  int positive = 0, negative = 0;
  for (size_t i = 0; i < poly.size(); ++i) {
    const double ax = snapped(poly[i][0]), ay = snapped(poly[i][1]);
    const double bx = snapped(poly[(i + 1) % poly.size()][0]), by = snapped(poly[(i + 1) % poly.size()][1]);
    const double len = std::hypot(bx - ax, by - ay);
    const double e = ((bx - ax) * (cy - ay) - (by - ay) * (cx - ax)) / len;
    if (e > margin) ++positive;
    if (e < -margin) ++negative;
  }
  return positive == static_cast<int>(poly.size()) || negative == static_cast<int>(poly.size());
}

TEST(RasterFill, TrianglesSharingEdgesCoverEveryPixelExactlyOnce) {
  // Each convex outline is split into a fan of triangles, around its first
  // corner or around a centre point, so every inner edge is shared by two
  // triangles. Centres inside the outline must be drawn once, centres outside
  // it never; only centres exactly on the outline may go either way.
  const struct {
    std::vector<std::array<float, 2>> outline;
    bool around_centre;
    std::array<float, 2> centre;
  } polygons[] = {
      {{{2, 2}, {30, 2}, {30, 30}, {2, 30}}, false, {}},                          // integer corners, diagonal edge
      {{{2.5f, 2.5f}, {29.5f, 2.5f}, {29.5f, 29.5f}, {2.5f, 29.5f}}, false, {}},  // corners on pixel centres
      {{{3.3f, 1.7f}, {28.9f, 5.2f}, {30.1f, 27.6f}, {6.4f, 30.8f}}, false, {}},  // fractional corners
      {{{31, 8}, {24, 31}, {4, 28}, {1, 10}, {12, 1}}, true, {16, 16}},          // fan around a centre point
      {{{1, 16.5f}, {31, 16.5f}, {31, 30}, {1, 30}}, false, {}},                  // horizontal edges through centres
      {{{9.5f, 1}, {20.5f, 1}, {20.5f, 31}, {9.5f, 31}}, true, {15, 16.5f}},      // vertical edges through centres
      {{{-20.3f, -40.7f}, {30.6f, -10.2f}, {28.1f, 31.4f}, {-5.5f, 25.9f}}, false, {}},  // rows start above the target
  };
  for (size_t k = 0; k < std::size(polygons); ++k) {
    const auto& poly = polygons[k].outline;
    std::vector<std::array<ScreenVertex, 3>> triangles;
    const size_t n = poly.size();
    if (polygons[k].around_centre) {
      const auto& c = polygons[k].centre;
      for (size_t i = 0; i < n; ++i)
        triangles.push_back({sv(c[0], c[1]), sv(poly[i][0], poly[i][1]), sv(poly[(i + 1) % n][0], poly[(i + 1) % n][1])});
    } else {
      for (size_t i = 1; i + 1 < n; ++i)
        triangles.push_back({sv(poly[0][0], poly[0][1]), sv(poly[i][0], poly[i][1]), sv(poly[i + 1][0], poly[i + 1][1])});
    }
    const std::vector<int> count = coverage(triangles, 32, 32);
    int inside = 0;
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) {
        const int c = count[y * 32 + x];
        EXPECT_LE(c, 1) << "polygon " << k << " drew (" << x << ", " << y << ") twice";
        if (centre_inside(poly, x, y, 1e-9)) {
          ++inside;
          EXPECT_EQ(c, 1) << "polygon " << k << " left a gap at (" << x << ", " << y << ")";
        }
        if (!centre_inside(poly, x, y, -1e-9)) {
          EXPECT_EQ(c, 0) << "polygon " << k << " at (" << x << ", " << y << ")";
        }
      }
    EXPECT_GT(inside, 200) << "polygon " << k;
  }
}

TEST(RasterFill, PixelCentreOnAnEdgeBelongsToTheTopOrLeftOnly) {
  // A 4x4 square covers exactly 16 pixels wherever it lies: shifted by half
  // a pixel it has centres on all four edges, and only those on its top and
  // left edges are drawn.
  const struct {
    float x0, y0;
    int first_x, first_y;
  } cases[] = {{2.0f, 2.0f, 2, 2}, {2.5f, 2.5f, 2, 2}, {2.25f, 2.75f, 2, 3}, {2.75f, 2.25f, 3, 2}};
  for (const auto& c : cases) {
    const std::vector<int> count =
        coverage({{sv(c.x0, c.y0), sv(c.x0 + 4, c.y0), sv(c.x0 + 4, c.y0 + 4)},
                  {sv(c.x0, c.y0), sv(c.x0 + 4, c.y0 + 4), sv(c.x0, c.y0 + 4)}},
                 10, 10);
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 10; ++x) {
        const bool expected = x >= c.first_x && x < c.first_x + 4 && y >= c.first_y && y < c.first_y + 4;
        EXPECT_EQ(count[y * 10 + x], expected ? 1 : 0) << "square at " << c.x0 << "," << c.y0 << " pixel " << x << "," << y;
      }
  }
}

TEST(RasterFill, NearerTriangleWinsWhicheverIsDrawnFirst) {
  // A red triangle at depth 2, crossed by a blue one running from depth 1.5
  // at the left to depth 4 at the right. Along the middle row the blue one is
  // nearer left of view x = -0.8 (screen x 19.2) and farther right of it.
  const ClipVertex flat[3] = {view_vertex(-3, -1, 2, 0xFFFF0000), view_vertex(0, 1, 2, 0xFFFF0000),
                              view_vertex(3, -1, 2, 0xFFFF0000)};
  const ClipVertex slanted[3] = {view_vertex(-2, -1.5f, 1.5f, 0xFF0000FF), view_vertex(-2, 1.5f, 1.5f, 0xFF0000FF),
                                 view_vertex(4, 0, 4, 0xFF0000FF)};
  const struct {
    int from, to;
    uint32_t colour;
  } expected[] = {{1, 17, 0x0000FF}, {21, 54, 0xFF0000}, {58, 62, 0x0000FF}};
  for (const bool flat_first : {true, false}) {
    test::RasterRig rig(64, 64);
    rig.rasterizer.set_state(RenderState{});
    const ClipVertex* order[2] = {flat, slanted};
    if (!flat_first) std::swap(order[0], order[1]);
    for (const ClipVertex* t : order) rig.rasterizer.draw_triangle(t[0], t[1], t[2]);
    for (const auto& e : expected)
      for (int x = e.from; x <= e.to; ++x)
        EXPECT_EQ(rig.surface.read(x, 32), e.colour) << "x " << x << (flat_first ? " red first" : " blue first");
  }
}

// A depth clear sets exactly its area, clipped to the buffer, whether it
// spans whole rows or part of them.
TEST(RasterFill, DepthClearSetsItsAreaOnly) {
  const struct {
    display::Rect area;
  } cases[] = {{{0, 0, 37, 6}}, {{3, 1, 30, 5}}, {{-4, -2, 50, 3}}, {{0, 2, 37, 4}}, {{10, 3, 10, 6}}};
  for (const auto& c : cases) {
    raster::DepthBuffer depth(37, 6);
    depth.clear(0.5f);
    depth.clear(c.area, 0.25f);
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 37; ++x) {
        const bool inside = x >= c.area.left && x < c.area.right && y >= c.area.top && y < c.area.bottom;
        ASSERT_EQ(depth.at(x, y), inside ? 0.25f : 0.5f) << c.area.left << "," << c.area.top << " at " << x << "," << y;
      }
  }
}

}  // namespace
}  // namespace vexor
