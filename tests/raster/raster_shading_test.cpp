// Per-pixel colour stages against hand-computed values: fog, translucency,
// specular, and the back-to-front queue.
#include <gtest/gtest.h>

#include <cstdlib>

#include "raster/raster_rig.h"

namespace vexor {
namespace {

using raster::ClipVertex;
using raster::RenderState;
using test::view_vertex;

// A triangle covering the centre pixel of a 16x16 rig at view depth z.
void draw_centred(raster::Rasterizer& r, float z, uint32_t diffuse, uint32_t specular = 0, float fog = 1) {
  ClipVertex v[3] = {view_vertex(-z, -z, z, diffuse), view_vertex(0, z, z, diffuse), view_vertex(z, -z, z, diffuse)};
  for (ClipVertex& x : v) x.specular = specular, x.fog = fog;
  r.draw_triangle(v[0], v[1], v[2]);
}

void expect_grey(const display::Surface& s, int level, const char* what) {
  const uint32_t c = s.read(8, 8);
  for (int shift : {0, 8, 16}) EXPECT_LE(std::abs(static_cast<int>((c >> shift) & 255) - level), 1) << what << std::hex << " " << c;
}

TEST(RasterShading, FogFactorsAndColourStages) {
  const struct {
    const char* what;
    raster::FogMode fog;
    float z, vertex_fog;
    uint32_t diffuse, specular;
    bool blend, use_specular;
    int grey;  // expected level of each channel at the centre, background black
  } cases[] = {
      {"before fog start", raster::FogMode::kLinear, 5, 1, 0xFFFFFFFF, 0, false, false, 255},
      {"half way", raster::FogMode::kLinear, 15, 1, 0xFFFFFFFF, 0, false, false, 128},
      {"beyond fog end", raster::FogMode::kLinear, 25, 1, 0xFFFFFFFF, 0, false, false, 0},
      {"vertex fog", raster::FogMode::kVertex, 5, 0.25f, 0xFFFFFFFF, 0, false, false, 64},
      {"quarter alpha", raster::FogMode::kNone, 5, 1, 0x40FFFFFF, 0, true, false, 64},
      {"alpha ignored when opaque", raster::FogMode::kNone, 5, 1, 0x40FFFFFF, 0, false, false, 255},
      {"specular added", raster::FogMode::kNone, 5, 1, 0xFF404040, 0x202020, false, true, 0x60},
      {"specular off", raster::FogMode::kNone, 5, 1, 0xFF404040, 0x202020, false, false, 0x40},
      {"specular saturates", raster::FogMode::kNone, 5, 1, 0xFFE0E0E0, 0x404040, false, true, 255},
  };
  for (const auto& c : cases) {
    for (const raster::ShadeMode shade : {raster::ShadeMode::kGouraud, raster::ShadeMode::kFlat}) {
      test::RasterRig rig(16, 16);
      RenderState s;
      s.shade = shade;
      s.fog = {c.fog, 10, 20, 0x000000};
      s.blend = c.blend;
      s.specular = c.use_specular;
      rig.rasterizer.set_state(s);
      draw_centred(rig.rasterizer, c.z, c.diffuse, c.specular, c.vertex_fog);
      expect_grey(rig.surface, c.grey, c.what);
    }
  }
}

TEST(RasterShading, QueueDrawsTranslucentTrianglesFarthestFirst) {
  // Half-transparent red near, blue far, added near first. Drawn far first,
  // red ends on top: red 128 over blue's 64, whatever the order of adding.
  for (const bool near_first : {true, false}) {
    test::RasterRig rig(16, 16);
    RenderState glass;
    glass.blend = true;
    raster::TranslucentQueue queue;
    auto add = [&](float z, uint32_t colour) {
      queue.add(glass, view_vertex(-z, -z, z, colour), view_vertex(0, z, z, colour), view_vertex(z, -z, z, colour));
    };
    if (near_first) add(2, 0x80FF0000), add(6, 0x800000FF);
    else add(6, 0x800000FF), add(2, 0x80FF0000);
    EXPECT_EQ(queue.size(), 2u);
    queue.flush(rig.rasterizer);
    EXPECT_EQ(queue.size(), 0u);
    EXPECT_EQ(rig.surface.read(8, 8), 0x800040u) << near_first;
  }
}

TEST(RasterShading, UnsortedQueueDrawsTranslucentTrianglesAsAdded) {
  // The same two triangles, near red added first: without sorting the far
  // blue comes after it and is hidden by the depth the red one wrote.
  test::RasterRig rig(16, 16);
  RenderState glass;
  glass.blend = true;
  raster::TranslucentQueue queue;
  auto add = [&](float z, uint32_t colour) {
    queue.add(glass, view_vertex(-z, -z, z, colour), view_vertex(0, z, z, colour), view_vertex(z, -z, z, colour));
  };
  add(2, 0x80FF0000), add(6, 0x800000FF);
  queue.flush(rig.rasterizer, false);
  EXPECT_EQ(queue.size(), 0u);
  EXPECT_EQ(rig.surface.read(8, 8), 0x800000u);
}

}  // namespace
}  // namespace vexor
