// Whole pictures compared with stored PNGs, one per feature. Each image was
// checked by eye when it was made; a change in any pixel fails the test.
#include <gtest/gtest.h>

#include <string>

#include "raster/raster_rig.h"

namespace vexor {
namespace {

using raster::ClipVertex;
using raster::RenderState;
using raster::ShadeMode;
using test::view_vertex;

// A quad tilted away to the right, corners red, green, blue and white,
// drawn as two triangles sharing the diagonal.
void draw_quad_pair(raster::Rasterizer& r) {
  // The left corners are at depth 2 and the right ones at 3.5, so the right edge projects shorter;
  // the edge v[0]-v[2] belongs to both triangles.
  const ClipVertex v[4] = {
      view_vertex(-1.2f, -0.9f, 2.0f, 0xFFFF0000), view_vertex(-1.2f, 0.9f, 2.0f, 0xFF00FF00),
      view_vertex(1.2f, 0.9f, 3.5f, 0xFF0000FF), view_vertex(1.2f, -0.9f, 3.5f, 0xFFFFFFFF)};
  r.draw_triangle(v[0], v[1], v[2]);
  r.draw_triangle(v[0], v[2], v[3]);
}

TEST(RasterGolden, ShadeModesOfOneQuad) {
  const struct {
    ShadeMode shade;
    const char* name;
  } cases[] = {
      {ShadeMode::kGouraud, "gouraud_pair"},
      {ShadeMode::kFlat, "flat_pair"},
      {ShadeMode::kWireframe, "wireframe_pair"},
  };
  for (const auto& c : cases) {
    // Each mode gets a fresh 64x48 rig, so each golden image shows one mode only.
    test::RasterRig rig(64, 48);
    rig.reset(0x202020);
    RenderState s;
    s.shade = c.shade;
    rig.rasterizer.set_state(s);
    draw_quad_pair(rig.rasterizer);
    test::expect_golden(rig.surface, c.name);
  }
}

// A checkered floor running from just in front of the eye into the
// distance, repeated eight times along its length: minification grows with
// distance, so every filtering setting draws it differently.
void draw_floor(raster::Rasterizer& r, uint32_t colour = 0xFFFFFFFF) {
  // Every corner has y -1, a level plane below the eye. The far edge at w 24 projects 16 times
  // narrower than the near edge at w 1.5.
  const ClipVertex v[4] = {view_vertex(-3.0f, -1.0f, 1.5f, colour, 0, 0), view_vertex(-3.0f, -1.0f, 24.0f, colour, 0, 8),
                           view_vertex(3.0f, -1.0f, 24.0f, colour, 4, 8), view_vertex(3.0f, -1.0f, 1.5f, colour, 4, 0)};
  r.draw_triangle(v[0], v[1], v[2]);
  r.draw_triangle(v[0], v[2], v[3]);
}

TEST(RasterGolden, TexturedFloorUnderEachFilteringSetting) {
  const auto texture = test::checkerboard(32, 32, 4, 0xFFF0F0F0, 0xFF203080);
  // Each filter value from 0 to kFilterCount - 1 is compared with its own image, filter_<n>, so
  // adding a filter value needs a new golden PNG.
  for (int f = 0; f < raster::kFilterCount; ++f) {
    test::RasterRig rig(96, 64);
    rig.reset(0x000000);
    RenderState s;
    s.texture = texture.get();
    s.filter = static_cast<raster::Filter>(f);
    rig.rasterizer.set_state(s);
    draw_floor(rig.rasterizer);
    test::expect_golden(rig.surface, "filter_" + std::to_string(f));
  }
}

TEST(RasterGolden, ColourKeyedTextureOverATriangle) {
  // 16x16 texels: a yellow ring on the key colour (magenta).
  uint32_t texels[16 * 16];
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      // dx and dy are doubled offsets from the centre 7.5, so d is four times the squared
      // distance. 100 < d < 200 keeps radii between 5 and about 7.07 texels, and x == y adds a
      // diagonal.
      const int dx = 2 * x - 15, dy = 2 * y - 15, d = dx * dx + dy * dy;
      texels[y * 16 + x] = (d > 100 && d < 200) || (x == y) ? 0xFFFFE000 : 0xFFFF00FF;
    }
  raster::TextureOptions options;
  // The key is given as 24-bit RGB: the magenta texels 0xFFFF00FF without their alpha byte.
  options.colour_key = 0xFF00FF;
  std::string error;
  const auto texture = raster::Texture::create(texels, 16, 16, options, &error);
  ASSERT_TRUE(texture) << error;

  test::RasterRig rig(64, 48);
  rig.reset(0x000000);
  // The triangle behind is drawn first with the default state, so the keyed texels of the quad can
  // leave it showing.
  RenderState back;
  rig.rasterizer.set_state(back);
  rig.rasterizer.draw_triangle(view_vertex(-2, -1.5f, 4, 0xFF0040C0), view_vertex(0, 1.5f, 4, 0xFF00C040),
                               view_vertex(2, -1.5f, 4, 0xFFC04000));
  RenderState keyed;
  keyed.texture = texture.get();
  // The key is switched on in the render state as well as in the texture options.
  keyed.colour_key = true;
  rig.rasterizer.set_state(keyed);
  // v is 1 at the bottom corners and 0 at the top, so the texture's first row is drawn at the top.
  // At w 2, x and y of ±1 give ±0.5 after division.
  const ClipVertex q[4] = {view_vertex(-1, -1, 2, 0xFFFFFFFF, 0, 1), view_vertex(-1, 1, 2, 0xFFFFFFFF, 0, 0),
                           view_vertex(1, 1, 2, 0xFFFFFFFF, 1, 0), view_vertex(1, -1, 2, 0xFFFFFFFF, 1, 1)};
  rig.rasterizer.draw_triangle(q[0], q[1], q[2]);
  rig.rasterizer.draw_triangle(q[0], q[2], q[3]);
  test::expect_golden(rig.surface, "colour_key");
}

TEST(RasterGolden, TranslucentTriangleOverAnOpaqueOne) {
  test::RasterRig rig(64, 48);
  rig.reset(0x000000);
  RenderState opaque;
  rig.rasterizer.set_state(opaque);
  // An opaque green triangle at depth 3, farther than the translucent one.
  rig.rasterizer.draw_triangle(view_vertex(-1.5f, -1.2f, 3, 0xFF00C000), view_vertex(-0.2f, 1.2f, 3, 0xFF00C000),
                               view_vertex(1.0f, -1.2f, 3, 0xFF00C000));
  RenderState glass;
  glass.blend = true;
  raster::TranslucentQueue queue;
  // Two corners have alpha 0x80 and one has 0x20, so the translucency varies across the triangle
  // at depth 2.
  queue.add(glass, view_vertex(-0.8f, 1.0f, 2, 0x80FF2020), view_vertex(1.6f, 1.0f, 2, 0x80FF2020),
            view_vertex(0.4f, -1.4f, 2, 0x202020FF));
  // The single translucent triangle still goes through the queue, which draws it into the
  // rasterizer when flushed.
  queue.flush(rig.rasterizer);
  test::expect_golden(rig.surface, "translucent");
}

TEST(RasterGolden, LinearFogOnAFloor) {
  test::RasterRig rig(96, 64);
  rig.reset(0x6080A0);
  RenderState s;
  // The fog colour equals the background, so the floor fades into it between w 4 and w 20.
  s.fog = {raster::FogMode::kLinear, 4.0f, 20.0f, 0x6080A0};
  rig.rasterizer.set_state(s);
  const ClipVertex v[4] = {view_vertex(-3, -1, 1.5f, 0xFFE0C040), view_vertex(-3, -1, 24, 0xFF40E040),
                           view_vertex(3, -1, 24, 0xFF40E040), view_vertex(3, -1, 1.5f, 0xFFE0C040)};
  rig.rasterizer.draw_triangle(v[0], v[1], v[2]);
  rig.rasterizer.draw_triangle(v[0], v[2], v[3]);
  test::expect_golden(rig.surface, "fog");
}

TEST(RasterGolden, TwoViewportsOnOneSurface) {
  test::RasterRig rig(96, 48);
  rig.reset(0x000000);
  raster::Rasterizer& r = rig.rasterizer;
  const struct {
    raster::Viewport viewport;
    uint32_t background;
  } views[] = {{{4, 4, 40, 40}, 0x000060}, {{52, 8, 40, 32}, 0x600000}};
  for (const auto& view : views) {
    r.set_viewport(view.viewport);
    // The two backgrounds differ, so each view's cleared area shows in the image.
    r.clear_colour(view.background);
    r.clear_depth();
    // Each view starts from the default state.
    r.set_state(RenderState{});
    draw_quad_pair(r);
    // Larger than the view: only the scissor keeps it inside.
    r.draw_triangle(view_vertex(-9, -9, 6, 0xFFFFFF00), view_vertex(-9, 9, 6, 0xFFFFFF00),
                    view_vertex(9, 0, 6, 0xFF808000));
  }
  test::expect_golden(rig.surface, "two_viewports");
}

TEST(RasterGolden, UserClipPlaneCutsATriangle) {
  test::RasterRig rig(64, 48);
  rig.reset(0x000000);
  RenderState s;
  s.clip_plane_count = 1;
  // Worked through the corners: (-1.6, -1.2, w 2) gives -1.6 - 0.6 + 0.2 = -2.0 and lies outside.
  // The other two give 0.8 and 1.2 and lie inside, so the left corner is cut off.
  s.clip_planes[0] = {1.0f, 0.5f, 0.0f, 0.1f};  // keep x + y/2 + w/10 >= 0
  rig.rasterizer.set_state(s);
  rig.rasterizer.draw_triangle(view_vertex(-1.6f, -1.2f, 2, 0xFFFF8000), view_vertex(0, 1.2f, 2, 0xFF00FF80),
                               view_vertex(1.6f, -1.2f, 2, 0xFF8000FF));
  test::expect_golden(rig.surface, "clip_plane");
}

}  // namespace
}  // namespace vexor
