// The same scene on 16-bit and 32-bit targets: the 16-bit picture is the
// 32-bit one reduced to 5-6-5, exactly when nothing reads the target back and
// within one step when blending does.
#include <gtest/gtest.h>

#include <cstdlib>

#include "raster/raster_rig.h"

namespace vexor {
namespace {

using raster::RenderState;
using test::view_vertex;

// Draws one triangle under five render settings into a 32-bit target and a 5-6-5 target, both
// 48x48, then packs each 32-bit pixel to 5-6-5 and compares it, channel by channel, with the raw
// 16-bit pixel. Each case first requires more than 40 pixels in the wide target to differ from the
// background, so that an empty picture cannot pass by matching an empty one.
TEST(RasterFormat, SixteenBitTargetMatchesThirtyTwoBitAtItsPrecision) {
  const auto texture = test::checkerboard(16, 16, 2, 0xFFF0E0D0, 0xFF104080);
  const struct {
    const char* name;
    raster::ShadeMode shade;
    bool textured, fog, specular, blend;
  } cases[] = {
      {"gouraud", raster::ShadeMode::kGouraud, false, false, false, false},
      {"flat textured", raster::ShadeMode::kFlat, true, false, false, false},
      {"textured fog specular", raster::ShadeMode::kGouraud, true, true, true, false},
      {"wireframe", raster::ShadeMode::kWireframe, false, false, false, false},
      {"blended", raster::ShadeMode::kGouraud, true, false, false, true},
  };
  for (const auto& c : cases) {
    // Both rigs are built afresh for each case, so no pixel or depth value carries over from an
    // earlier case.
    test::RasterRig wide(48, 48), narrow(48, 48, display::PixelFormat::kRgb565);
    for (test::RasterRig* rig : {&wide, &narrow}) {
      // Both targets get the same background, and count_not below counts against that same value.
      rig->reset(0x5A3C96);
      RenderState s;
      s.shade = c.shade;
      s.texture = c.textured ? texture.get() : nullptr;
      s.filter = raster::Filter::kLinearMipLinear;
      s.specular = c.specular;
      s.blend = c.blend;
      if (c.fog) s.fog = {raster::FogMode::kLinear, 2, 6, 0x8090A0};
      rig->rasterizer.set_state(s);
      raster::ClipVertex v[3] = {view_vertex(-2, -2, 2.5f, 0xC0FF4020, 0, 2), view_vertex(0, 2, 4, 0x80FFFFFF, 1, 0),
                                 view_vertex(3, -1, 6, 0xFF20A0FF, 2, 2)};
      v[1].specular = 0x303030;
      rig->rasterizer.draw_triangle(v[0], v[1], v[2]);
    }
    ASSERT_GT(wide.count_not(0x5A3C96), 40) << c.name;
    // Blending reads the target back, and the 16-bit target holds only the 5-6-5 value, so a
    // blended channel may land one step away.
    const int tolerance = c.blend ? 1 : 0;
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 48; ++x) {
        const uint16_t expected = display::pack_565(wide.surface.read(x, y));
        // read() would expand the pixel, so the row is reinterpreted as 16-bit words to get the
        // packed value as stored.
        const uint16_t got = reinterpret_cast<const uint16_t*>(narrow.surface.row(y))[x];
        // Red is the top 5 bits, green the middle 6 and blue the low 5: 0xF81F gives red 31, green
        // 0 and blue 31.
        const int dr = std::abs((expected >> 11) - (got >> 11));
        const int dg = std::abs(((expected >> 5) & 63) - ((got >> 5) & 63));
        const int db = std::abs((expected & 31) - (got & 31));
        ASSERT_LE(std::max({dr, dg, db}), tolerance) << c.name << " at " << x << ", " << y;
      }
  }
}

}  // namespace
}  // namespace vexor
