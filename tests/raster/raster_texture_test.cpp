// Texture creation and sampling: mip chain, box filter, colour keys and the
// filtering settings on screen-aligned quads whose expected texels are known.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "raster/raster_rig.h"

namespace vexor {
namespace {

using raster::RenderState;
using raster::ScreenVertex;
using raster::Texture;

std::unique_ptr<Texture> make(const std::vector<uint32_t>& texels, int w, int h, raster::TextureOptions options = {}) {
  std::string error;
  auto t = Texture::create(texels, w, h, options, &error);
  EXPECT_TRUE(t) << error;
  return t;
}

TEST(RasterTexture, MipChainSizes) {
  const struct {
    int w, h;
    std::vector<std::pair<int, int>> levels;
  } cases[] = {
      {8, 8, {{8, 8}, {4, 4}, {2, 2}, {1, 1}}},
      {8, 2, {{8, 2}, {4, 1}, {2, 1}, {1, 1}}},
      {5, 3, {{8, 4}, {4, 2}, {2, 1}, {1, 1}}},  // resampled up to powers of two
      {1, 1, {{1, 1}}},
      {4096, 1, {{2048, 1}, {1024, 1}, {512, 1}, {256, 1}, {128, 1}, {64, 1}, {32, 1}, {16, 1}, {8, 1}, {4, 1},
                 {2, 1}, {1, 1}}},
  };
  for (const auto& c : cases) {
    const auto t = make(std::vector<uint32_t>(static_cast<size_t>(c.w) * c.h, 0xFF000000), c.w, c.h);
    ASSERT_EQ(t->level_count(), static_cast<int>(c.levels.size())) << c.w << "x" << c.h;
    for (size_t i = 0; i < c.levels.size(); ++i) {
      EXPECT_EQ(t->level(static_cast<int>(i)).width, c.levels[i].first);
      EXPECT_EQ(t->level(static_cast<int>(i)).height, c.levels[i].second);
    }
  }
  raster::TextureOptions no_mips;
  no_mips.mipmaps = false;
  EXPECT_EQ(make(std::vector<uint32_t>(64, 0), 8, 8, no_mips)->level_count(), 1);
}

TEST(RasterTexture, BoxFilterAndColourKey) {
  // Level 1 of a 2x2 image is the rounded average; keyed texels lend no colour.
  const auto plain = make({0xFF000000, 0xFFFFFFFF, 0xFF102030, 0xFF102031}, 2, 2);
  EXPECT_EQ(plain->level(1).texels[0], 0xFF485058u);  // red (0 + 255 + 16 + 16) / 4 = 71.75 -> 72
  raster::TextureOptions keyed;
  keyed.colour_key = 0xFF00FF;
  const auto t = make({0xFFFF00FF, 0xFF204060, 0xFFFF00FF, 0xFF204060}, 2, 2, keyed);
  EXPECT_TRUE(t->has_colour_key());
  EXPECT_EQ(t->level(0).texels[0], 0u);
  EXPECT_EQ(t->level(0).texels[1], 0xFF204060u);
  EXPECT_EQ(t->level(1).texels[0], 0x80204060u);
  std::string error;
  EXPECT_FALSE(Texture::create(std::vector<uint32_t>(3), 2, 2, {}, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(Texture::create({}, 0, 0, {}, &error));
}

// A screen-aligned quad covering [0, size) x [0, size), texture coordinates
// 0..1 across it.
void draw_screen_quad(raster::Rasterizer& r, float size) {
  ScreenVertex v[4];
  const float xs[4] = {0, size, size, 0}, ys[4] = {0, 0, size, size};
  for (int i = 0; i < 4; ++i) {
    v[i].x = xs[i], v[i].y = ys[i], v[i].z = 0.5f;
    v[i].u = xs[i] / size, v[i].v = ys[i] / size;
  }
  r.draw_screen_triangle(v[0], v[1], v[2]);
  r.draw_screen_triangle(v[0], v[2], v[3]);
}

// An 8 x 8 screen quad textured with `filter`, both faces drawn.
void draw_textured_quad(test::RasterRig& rig, const Texture* texture, raster::Filter filter, bool mipmaps = true) {
  RenderState s;
  s.cull = raster::CullMode::kNone;
  s.texture = texture;
  s.filter = filter;
  s.mipmaps = mipmaps;
  rig.rasterizer.set_state(s);
  draw_screen_quad(rig.rasterizer, 8);
}

TEST(RasterTexture, EverySettingReproducesTexelsAtOneTexelPerPixel) {
  std::vector<uint32_t> texels(64);
  for (int i = 0; i < 64; ++i) texels[i] = 0xFF000000 | (i * 4u) << 16 | (255 - i * 4u) << 8 | ((i * 37) & 255);
  const auto texture = make(texels, 8, 8);
  for (int f = 0; f < raster::kFilterCount; ++f) {
    test::RasterRig rig(8, 8);
    draw_textured_quad(rig, texture.get(), static_cast<raster::Filter>(f));
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x)
        ASSERT_EQ(rig.surface.read(x, y), texels[y * 8 + x] & 0xFFFFFF) << "filter " << f << " at " << x << ", " << y;
  }
}

TEST(RasterTexture, HalvedCheckerboardShowsWhichLevelEachSettingReads) {
  // One-texel black and white checks at two texels per pixel: level 0 read
  // nearest gives pure black or white, level 1 is flat grey 0x808080, and
  // bilinear within level 0 mixes neighbours half and half.
  const auto texture = test::checkerboard(16, 16, 1, 0xFF000000, 0xFFFFFFFF);
  enum Expect { kPure, kLevelOne, kMixed };
  const Expect expected[raster::kFilterCount] = {kPure, kLevelOne, kLevelOne, kMixed, kLevelOne, kLevelOne};
  for (int f = 0; f < raster::kFilterCount; ++f) {
    test::RasterRig rig(8, 8);
    draw_textured_quad(rig, texture.get(), static_cast<raster::Filter>(f));
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        const uint32_t c = rig.surface.read(x, y);
        if (expected[f] == kPure) {
          EXPECT_TRUE(c == 0 || c == 0xFFFFFF) << "filter " << f << std::hex << " " << c;
        }
        if (expected[f] == kLevelOne) {
          EXPECT_EQ(c, 0x808080u) << "filter " << f;
        }
        if (expected[f] == kMixed) {
          EXPECT_TRUE(c == 0x7F7F7F || c == 0x808080) << "filter " << f << std::hex << " " << c;
        }
      }
  }
  // Without mipmaps every setting falls back to level 0.
  test::RasterRig rig(8, 8);
  draw_textured_quad(rig, texture.get(), raster::Filter::kNearestMip, false);
  EXPECT_TRUE(rig.surface.read(3, 3) == 0 || rig.surface.read(3, 3) == 0xFFFFFF);
}

// Distance between two texel coordinates on a texture that repeats every 64.
double wrapped_distance(double a, double b) {
  const double d = std::fmod(std::abs(a - b), 64.0);
  return std::min(d, 64.0 - d);
}

TEST(RasterTexture, PerspectiveCoordinatesStayWithinATexelOfTheExactOnes) {
  // Every texel names itself: red = 4 * column, green = 4 * row. A side wall
  // at x = -1 from depth 1.05 to 60 (so depth changes along every row), the
  // texture repeated 16 times along it and 4 times up it, is drawn
  // nearest-texel; for each pixel the exact coordinates come from
  // intersecting its eye ray with the wall in double precision, independently
  // of the rasterizer's planes and blocks.
  std::vector<uint32_t> texels(64 * 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) texels[y * 64 + x] = 0xFF000080u | uint32_t(x * 4) << 16 | uint32_t(y * 4) << 8;
  raster::TextureOptions options;
  options.mipmaps = false;
  const auto texture = make(texels, 64, 64, options);
  constexpr int kSize = 128;
  constexpr float kNear = 1.05f, kFar = 60.0f, kAcross = 4, kAlong = 16;
  for (const bool perspective : {true, false}) {
    test::RasterRig rig(kSize, kSize);
    rig.reset(0x000001);
    RenderState s;
    s.cull = raster::CullMode::kNone;
    s.texture = texture.get();
    s.perspective = perspective;
    rig.rasterizer.set_state(s);
    const uint32_t white = 0xFFFFFFFF;
    const raster::ClipVertex v[4] = {
        test::view_vertex(-1, -8, kNear, white, 0, 0), test::view_vertex(-1, 8, kNear, white, 0, kAcross),
        test::view_vertex(-1, 8, kFar, white, kAlong, kAcross), test::view_vertex(-1, -8, kFar, white, kAlong, 0)};
    rig.rasterizer.draw_triangle(v[0], v[1], v[2]);
    rig.rasterizer.draw_triangle(v[0], v[2], v[3]);
    auto exact = [&](int px, int py, double* u, double* t) {
      const double nx = (px + 0.5) / (kSize / 2) - 1.0, ny = 1.0 - (py + 0.5) / (kSize / 2);
      const double z = -1.0 / nx, y = ny * z;
      *u = (z - kNear) / (kFar - kNear) * kAlong * 64.0;
      *t = (y + 8.0) / 16.0 * kAcross * 64.0;
    };
    int checked = 0, far_off = 0;
    for (int py = 0; py < kSize; ++py)
      for (int px = 0; px < kSize; ++px) {
        const uint32_t c = rig.surface.read(px, py);
        if (c == 0x000001) continue;
        double u, t, u_right, t_right, u_below, t_below;
        exact(px, py, &u, &t);
        exact(px + 1, py, &u_right, &t_right);
        exact(px, py + 1, &u_below, &t_below);
        // Where a pixel spans several texels the nearest one is not defined
        // to a texel; mipmaps take over there.
        if (std::max({std::abs(u_right - u), std::abs(t_right - t), std::abs(u_below - u), std::abs(t_below - t)}) > 2.0)
          continue;
        const double tx = ((c >> 16) & 255) / 4 + 0.5, ty = ((c >> 8) & 255) / 4 + 0.5;
        ++checked;
        if (wrapped_distance(tx, u) > 1.0 || wrapped_distance(ty, t) > 1.0) ++far_off;
      }
    EXPECT_GT(checked, 1500);
    if (perspective) {
      EXPECT_EQ(far_off, 0);
    } else {
      EXPECT_GT(far_off, checked / 4);  // screen-linear coordinates are visibly wrong
    }
  }
}

}  // namespace
}  // namespace vexor
