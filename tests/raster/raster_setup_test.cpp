// Set-up building only the attribute planes a span loop reads: for every
// combination of span states and every span instruction level, the planes
// planes_read picks must leave the same colour bytes, depth values and pixel
// counts as planes built for every attribute.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/raster/triangle_setup.h"
#include "raster/raster_rig.h"

namespace vexor {
namespace {

namespace detail = raster::detail;

using test::Lcg;

// Overlapping triangles whose every attribute varies across them, so that a
// plane left out shows in the pixels of whichever state reads it.
std::vector<detail::RasterPoint> random_corners(int width, int height) {
  // A fixed seed, so every run uses the same 24 corners.
  Lcg rng{99};
  std::vector<detail::RasterPoint> points;
  for (int t = 0; t < 8; ++t)
    for (int k = 0; k < 3; ++k) {
      detail::RasterPoint p;
      // Positions reach 4 pixels beyond each edge, so some triangles cross the target's edges and
      // the scissor.
      p.x = rng.in(-4.0f, static_cast<float>(width) + 4.0f);
      p.y = rng.in(-4.0f, static_cast<float>(height) + 4.0f);
      const float q = rng.in(0.2f, 1.0f);
      // u and v are drawn in -2..3 and stored multiplied by q, the form the perspective attributes
      // take.
      p.attr[detail::kZ] = rng.in(0.0f, 1.0f);
      p.attr[detail::kQ] = q;
      p.attr[detail::kUQ] = rng.in(-2.0f, 3.0f) * q;
      p.attr[detail::kVQ] = rng.in(-2.0f, 3.0f) * q;
      // Every attribute from kR through kFog gets a value, relying on those indices being
      // consecutive.
      for (int a = detail::kR; a <= detail::kFog; ++a) p.attr[a] = rng.in(0.0f, 255.0f);
      points.push_back(p);
    }
  return points;
}

// The result of one draw: every colour and depth in row order, plus the pixel count.
struct Drawn {
  std::vector<uint32_t> colour;
  std::vector<float> depth;
  uint64_t pixels = 0;
};

// The fixture records the span level in use before the test, and TearDown restores it, so the
// levels set in the loop do not outlast the test.
class RasterSetup : public ::testing::Test {
 protected:
  void TearDown() override { detail::set_span_isa(before_); }
  const detail::SpanIsa before_ = detail::span_isa();
};

TEST_F(RasterSetup, PlanesOfWhatTheSpanReadsDrawAsAllPlanes) {
  constexpr int kWidth = 40, kHeight = 32;
  std::vector<uint32_t> texels(32 * 16);
  Lcg rng{7};
  for (uint32_t& t : texels) t = rng.next();
  std::string error;
  const std::unique_ptr<raster::Texture> texture = raster::Texture::create(texels, 32, 16, {}, &error);
  ASSERT_TRUE(texture) << error;
  ASSERT_GT(texture->level_count(), 1);
  const std::vector<detail::RasterPoint> corners = random_corners(kWidth, kHeight);
  const display::Rect scissor{0, 0, kWidth, kHeight};

  auto draw = [&](const detail::SpanKey& key, const detail::SpanContext& base, bool all_planes) {
    test::RasterRig rig(kWidth, kHeight,
                        key.rgb565 ? display::PixelFormat::kRgb565 : display::PixelFormat::kXrgb8888);
    rig.reset(0x405060);
    detail::SpanContext ctx = base;
    // The context writes into this rig's own surface and depth rows; the depth pitch counts
    // floats, one row being kWidth of them.
    ctx.colour = rig.surface.row(0);
    ctx.colour_pitch = rig.surface.pitch();
    ctx.depth = rig.depth.row(0);
    ctx.depth_pitch = kWidth;
    const detail::SpanFn span = detail::select_span(key);
    // The reference draw builds every plane; the other builds only those that planes_read picks
    // for this key.
    const uint8_t planes = all_planes ? uint8_t{detail::kAllPlanes} : detail::planes_read(key);
    Drawn d;
    // Corners are taken three at a time, and a trailing partial triple would be skipped.
    for (size_t i = 0; i + 2 < corners.size(); i += 3) {
      const detail::RasterPoint* v[3] = {&corners[i], &corners[i + 1], &corners[i + 2]};
      detail::GridCorners grid;
      // Triangles that snap_corners refuses are skipped identically in both draws.
      if (!detail::snap_corners(v, &grid)) continue;
      d.pixels += detail::fill_grid_triangle(ctx, span, planes, v, grid, scissor, raster::CullMode::kNone).pixels;
    }
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        d.colour.push_back(rig.surface.read(x, y));
        d.depth.push_back(rig.depth.at(x, y));
      }
    return d;
  };

  for (detail::SpanIsa isa : {detail::SpanIsa::kScalar, detail::SpanIsa::kSse2, detail::SpanIsa::kAvx2}) {
    // set_span_isa returns the level it actually set, so a different answer means the processor
    // lacks this level.
    if (detail::set_span_isa(isa) != isa) continue;  // a level the processor lacks
    // 2*4*3*5*2*2*2 = 960 states, split by take as mixed-radix digits. State 7: rgb565 = 7 % 2 =
    // 1, leaving 3; depth = 3 % 4 = 3 (test and write), leaving 0, so every later field is 0.
    for (int state = 0; state < 2 * 4 * 3 * 5 * 2 * 2 * 2; ++state) {
      int rest = state;
      auto take = [&rest](int n) {
        const int v = rest % n;
        rest /= n;
        return v;
      };
      detail::SpanKey key;
      key.rgb565 = take(2) != 0;
      const int depth = take(4);
      key.depth_test = (depth & 1) != 0;
      key.depth_write = (depth & 2) != 0;
      key.colour = take(3);
      key.sampler = take(5);
      key.colour_key = take(2) != 0;
      key.blend = take(2) != 0;
      key.fog = take(2) != 0;
      if (key.sampler == 0 && key.colour_key) continue;  // the same loop as without the key
      detail::SpanContext ctx;
      ctx.flat_colour = 0xC0804020;
      // A flat specular colour is given only when colour mode is 0.
      ctx.flat_specular = key.colour == 0 ? 0x102030 : 0;
      ctx.fog_colour = 0x80C0E0;
      if (key.sampler != 0) {
        ctx.texture = texture.get();
        // Samplers 3 and 4 use two levels across the whole mip chain; samplers 1 and 2 use only
        // the base level.
        ctx.lod = key.sampler >= 3 ? detail::LodMode::kTwoLevels : detail::LodMode::kBase;
        ctx.max_level = key.sampler >= 3 ? texture->level_count() - 1 : 0;
      }
      SCOPED_TRACE(testing::Message() << "level " << static_cast<int>(isa) << " format " << key.rgb565
                                      << " depth " << depth << " colour " << key.colour << " sampler "
                                      << key.sampler << " key " << key.colour_key << " blend " << key.blend
                                      << " fog " << key.fog);
      const Drawn want = draw(key, ctx, true);
      const Drawn got = draw(key, ctx, false);
      // At least 200 pixels must be drawn, so the comparison covers a real picture.
      ASSERT_GT(want.pixels, 200u);
      ASSERT_EQ(got.pixels, want.pixels);
      ASSERT_EQ(got.colour, want.colour);
      ASSERT_EQ(got.depth, want.depth);
    }
  }
}

}  // namespace
}  // namespace vexor
