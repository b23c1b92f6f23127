// The span loops of every instruction set against the one-pixel loop: the
// same triangles under every combination of states must leave the same
// colour bytes, depth values and pixel counts.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/raster/raster_internal.h"
#include "raster/raster_rig.h"

namespace vexor {
namespace {

using raster::detail::SpanIsa;

using test::Lcg;

// Texels of random colour with alpha over its whole range, so that colour
// keying and translucency see both sides of every threshold.
std::unique_ptr<raster::Texture> noise_texture(int w, int h) {
  Lcg rng{7};
  std::vector<uint32_t> texels(static_cast<size_t>(w) * h);
  for (uint32_t& t : texels) t = rng.next();
  std::string error;
  return raster::Texture::create(texels, w, h, {}, &error);
}

// Large and small triangles at varied depths and slants, overlapping so that
// the depth test and blending read what earlier ones wrote.
std::vector<raster::ClipVertex> scene_vertices() {
  Lcg rng{12345};
  std::vector<raster::ClipVertex> v;
  for (int t = 0; t < 12; ++t) {
    // The first three triangles spread up to 14 units around their centres and cover much of the
    // target. The other nine spread only 4 units, so spans of both long and short length occur.
    const float size = t < 3 ? 14.0f : 4.0f;
    const float cx = rng.in(-6, 6), cy = rng.in(-5, 5);
    for (int k = 0; k < 3; ++k) {
      // Depths from 2 to 18 let the triangles hide one another in either order. Texture
      // coordinates from -2 to 3 go outside the 0..1 range of one copy of the texture.
      raster::ClipVertex c = test::view_vertex(cx + rng.in(-size, size), cy + rng.in(-size, size), rng.in(2, 18),
                                               rng.next(), rng.in(-2, 3), rng.in(-2, 3));
      // Only the low 24 bits are kept, so the specular colour's top byte is always zero.
      c.specular = rng.next() & 0x00FFFFFF;
      v.push_back(c);
    }
  }
  return v;
}

// One draw read back row by row, with the rasterizer's own pixel count. Comparing two of these
// compares every pixel of colour and depth.
struct Drawn {
  std::vector<uint32_t> colour;
  std::vector<float> depth;
  uint64_t pixels = 0;
};

Drawn draw(const raster::RenderState& state, display::PixelFormat format, const std::vector<raster::ClipVertex>& v,
           int width = 40, int height = 32) {
  // Each draw gets a fresh rig cleared to 0x405060, so the runs for different levels start from
  // identical colour and depth and share nothing.
  test::RasterRig rig(width, height, format);
  rig.reset(0x405060);
  rig.rasterizer.set_state(state);
  // The condition i + 2 < size draws whole triangles only; one or two trailing vertices would be
  // ignored.
  for (size_t i = 0; i + 2 < v.size(); i += 3) rig.rasterizer.draw_triangle(v[i], v[i + 1], v[i + 2]);
  Drawn d;
  d.pixels = rig.rasterizer.stats().pixels_written;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      d.colour.push_back(rig.surface.read(x, y));
      d.depth.push_back(rig.depth.at(x, y));
    }
  return d;
}

class RasterSpanIsa : public ::testing::Test {
 protected:
  void TearDown() override { raster::detail::set_span_isa(before_); }
  // Initialised when the fixture is built, before the test body runs. TearDown then restores the
  // level even after a failed ASSERT, so later tests do not inherit a changed level.
  const SpanIsa before_ = raster::detail::span_isa();
  // The block levels this processor runs.
  static std::vector<SpanIsa> block_levels() {
    std::vector<SpanIsa> levels;
    // set_span_isa returns the level actually in force, so a level this processor lacks comes back
    // different and is left out. The loop leaves the last accepted level selected, and each test
    // selects the scalar level again before every reference draw.
    for (SpanIsa isa : {SpanIsa::kSse2, SpanIsa::kAvx2})
      if (raster::detail::set_span_isa(isa) == isa) levels.push_back(isa);
    return levels;
  }
};

TEST_F(RasterSpanIsa, EveryLevelDrawsTheSamePixelsForEveryState) {
  const std::unique_ptr<raster::Texture> texture = noise_texture(32, 16);
  ASSERT_TRUE(texture);
  const std::vector<raster::ClipVertex> vertices = scene_vertices();
  const std::vector<SpanIsa> levels = block_levels();
  ASSERT_FALSE(levels.empty());
  if (levels.back() != SpanIsa::kAvx2) std::printf("note: no AVX2 on this processor, only SSE2 compared\n");

  uint64_t reference_pixels = 0;
  int combinations = 0;
  // Texturing -1 draws untextured. Values 0 to kFilterCount - 1 pick a filter without colour key,
  // and the next kFilterCount values pick the same filters with the key.
  for (display::PixelFormat format : {display::PixelFormat::kXrgb8888, display::PixelFormat::kRgb565})
    for (int colour = 0; colour < 3; ++colour)
      for (int depth = 0; depth < 4; ++depth)
        for (int texturing = -1; texturing < raster::kFilterCount * 2; ++texturing)
          for (int blend_fog = 0; blend_fog < 4; ++blend_fog) {
            raster::RenderState s;
            s.cull = raster::CullMode::kNone;
            // Colour 0 is flat with specular, 1 is Gouraud without specular, and 2 is Gouraud with
            // specular.
            s.shade = colour == 0 ? raster::ShadeMode::kFlat : raster::ShadeMode::kGouraud;
            s.specular = colour != 1;
            // Bit 0 of depth turns the test on and bit 1 turns writing on, so the values 0 to 3
            // cover all four pairs.
            s.depth_test = (depth & 1) != 0;
            s.depth_write = (depth & 2) != 0;
            if (texturing >= 0) {
              s.texture = texture.get();
              s.filter = static_cast<raster::Filter>(texturing % raster::kFilterCount);
              s.colour_key = texturing >= raster::kFilterCount;
              // Perspective is off when texturing % 3 == 2, for example at texturing 2 and 5. With
              // kFilterCount filters this pairs both perspective settings with several filters,
              // with and without the key.
              s.perspective = texturing % 3 != 2;
            }
            s.blend = (blend_fog & 1) != 0;
            if (blend_fog & 2) s.fog = {raster::FogMode::kLinear, 3.0f, 16.0f, 0x80C0E0};
            SCOPED_TRACE(testing::Message() << "format " << static_cast<int>(format) << " colour " << colour
                                            << " depth " << depth << " texturing " << texturing << " blend/fog "
                                            << blend_fog);
            // The one-pixel loop draws the expected picture. Each block level found on this
            // processor must then match it byte for byte.
            raster::detail::set_span_isa(SpanIsa::kScalar);
            const Drawn want = draw(s, format, vertices);
            reference_pixels += want.pixels;
            ++combinations;
            for (SpanIsa isa : levels) {
              raster::detail::set_span_isa(isa);
              const Drawn got = draw(s, format, vertices);
              // ASSERT stops at the first differing combination, and the trace above names it.
              ASSERT_EQ(got.pixels, want.pixels) << "level " << static_cast<int>(isa);
              ASSERT_EQ(got.colour, want.colour) << "level " << static_cast<int>(isa);
              ASSERT_EQ(got.depth, want.depth) << "level " << static_cast<int>(isa);
            }
          }
  // Every combination drew a good part of the target.
  EXPECT_GT(reference_pixels, static_cast<uint64_t>(combinations) * 200);
}

// Spans and values the random scene rarely reaches: a receding floor across
// a wide target (long spans cut into many texture blocks of varied length),
// texture coordinates so large that they reach the clamp of the fixed-point
// conversion, and fog factors that are NaN or out of range at a vertex.
TEST_F(RasterSpanIsa, LongSpansAndExtremeValuesDrawTheSamePixels) {
  const std::unique_ptr<raster::Texture> texture = noise_texture(64, 64);
  ASSERT_TRUE(texture);
  const std::vector<SpanIsa> levels = block_levels();
  ASSERT_FALSE(levels.empty());
  // NaN is placed directly in a vertex's fog value.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    float x0, x1, znear, zfar, uv_scale, fog_near, fog_far;
  };
  const Case cases[] = {
      {"receding floor", -9.0f, 9.0f, 1.2f, 60.0f, 40.0f, 1.0f, 0.0f},
      {"huge coordinates", -3.0f, 3.0f, 2.0f, 9.0f, 3.0e9f, 1.0f, 1.0f},
      {"fog NaN and beyond range", -4.0f, 4.0f, 2.0f, 5.0f, 2.0f, nan, 3.0f},
      {"fog below range", -4.0f, 4.0f, 2.0f, 5.0f, 2.0f, -2.0f, 0.5f},
  };
  for (const Case& k : cases) {
    // Two triangles making a quad from near (bottom) to far (top).
    auto vertex = [&](float x, bool near_side, float u) {
      // Scaling x and y by z cancels the divide by depth. The near and far edges therefore both
      // cover the same screen range of x, from x0/4 to x1/4, with the near edge at -0.3 and the
      // far edge at 0.3.
      const float z = near_side ? k.znear : k.zfar;
      raster::ClipVertex c = test::view_vertex(x * z / 4.0f, (near_side ? -1.0f : 1.0f) * z * 0.3f, z,
                                               near_side ? 0xC08040FFu : 0x4080C0FFu, (2.0f * u - 1.0f) * k.uv_scale,
                                               near_side ? -k.uv_scale : k.uv_scale);
      c.specular = near_side ? 0x204060u : 0x604020u;
      // The per-vertex fog values are used because the state below selects FogMode::kVertex.
      c.fog = near_side ? k.fog_near : k.fog_far;
      return c;
    };
    // The two triangles share the diagonal from the near x0 corner to the far x1 corner.
    const std::vector<raster::ClipVertex> quad = {vertex(k.x0, true, 0), vertex(k.x1, true, 1), vertex(k.x1, false, 1),
                                                  vertex(k.x0, true, 0), vertex(k.x1, false, 1), vertex(k.x0, false, 0)};
    for (display::PixelFormat format : {display::PixelFormat::kXrgb8888, display::PixelFormat::kRgb565})
      for (int filter = 0; filter < raster::kFilterCount; ++filter)
        for (int blend_key = 0; blend_key < 4; ++blend_key) {
          raster::RenderState s;
          s.cull = raster::CullMode::kNone;
          s.shade = raster::ShadeMode::kGouraud;
          s.specular = true;
          s.depth_test = s.depth_write = true;
          s.texture = texture.get();
          s.filter = static_cast<raster::Filter>(filter);
          s.blend = (blend_key & 1) != 0;
          s.colour_key = (blend_key & 2) != 0;
          s.fog = {raster::FogMode::kVertex, 0.0f, 1.0f, 0x80C0E0};
          SCOPED_TRACE(testing::Message() << k.name << ", format " << static_cast<int>(format) << " filter "
                                          << filter << " blend/key " << blend_key);
          raster::detail::set_span_isa(SpanIsa::kScalar);
          // A target 160 pixels wide makes the long spans that cut into many texture blocks.
          const Drawn want = draw(s, format, quad, 160, 24);
          // This guards against a case drawing nothing, which would make the comparisons below
          // pass trivially.
          ASSERT_GT(want.pixels, 100u);
          for (SpanIsa isa : levels) {
            raster::detail::set_span_isa(isa);
            const Drawn got = draw(s, format, quad, 160, 24);
            ASSERT_EQ(got.pixels, want.pixels) << "level " << static_cast<int>(isa);
            ASSERT_EQ(got.colour, want.colour) << "level " << static_cast<int>(isa);
            ASSERT_EQ(got.depth, want.depth) << "level " << static_cast<int>(isa);
          }
        }
  }
}

}  // namespace
}  // namespace vexor
