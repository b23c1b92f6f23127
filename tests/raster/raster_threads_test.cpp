// Batches drawn by several threads in horizontal bands against the same
// primitives drawn one at a time: every colour byte, every depth value and
// the pixel and triangle counts must agree, whatever the thread count.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/raster/band_queue.h"
#include "platform/raster/raster.h"
#include "raster/raster_rig.h"

namespace vexor {
namespace {

constexpr int kWidth = 88, kHeight = 75;  // bands of 16 rows, the last one short

using test::Lcg;

// Large triangles over many bands, small ones on band edges, some through
// the near plane (clipped into fans), at varied depths so that later ones
// are partly hidden and blending reads what came before.
std::vector<raster::ClipVertex> triangles(uint32_t seed, int count) {
  Lcg rng{seed};
  std::vector<raster::ClipVertex> v;
  for (int t = 0; t < count; ++t) {
    const float size = t % 10 == 0 ? 9.0f : t % 3 == 0 ? 1.5f : 0.4f;
    const float cx = rng.in(-5, 5), cy = rng.in(-4, 4);
    const bool near_cut = t % 17 == 5;
    for (int k = 0; k < 3; ++k) {
      raster::ClipVertex c = test::view_vertex(cx + rng.in(-size, size), cy + rng.in(-size, size),
                                               near_cut && k == 0 ? 0.5f : rng.in(2, 12), rng.next(),
                                               rng.in(-2, 3), rng.in(-2, 3));
      c.specular = rng.next() & 0x00FFFFFF;
      v.push_back(c);
    }
  }
  return v;
}

enum class Draw { kClip, kScreen };

struct Case {
  const char* name;
  raster::ShadeMode shade;
  bool textured, blend, depth_write, colour_key, fog;
  raster::Filter filter;
  Draw draw;
};

const Case kCases[] = {
    {"gouraud_textured", raster::ShadeMode::kGouraud, true, false, true, false, false, raster::Filter::kNearest,
     Draw::kClip},
    {"trilinear_fog", raster::ShadeMode::kGouraud, true, false, true, false, true,
     raster::Filter::kLinearMipLinear, Draw::kClip},
    {"translucent_no_depth_write", raster::ShadeMode::kGouraud, true, true, false, false, false,
     raster::Filter::kLinear, Draw::kClip},
    {"flat_colour_key", raster::ShadeMode::kFlat, true, false, true, true, false, raster::Filter::kNearest,
     Draw::kClip},
    {"wireframe", raster::ShadeMode::kWireframe, false, false, true, false, false, raster::Filter::kNearest,
     Draw::kClip},
    {"screen_translucent", raster::ShadeMode::kGouraud, false, true, true, false, false, raster::Filter::kNearest,
     Draw::kScreen},
    {"screen_wireframe", raster::ShadeMode::kWireframe, false, false, true, false, false,
     raster::Filter::kNearest, Draw::kScreen},
};

struct Picture {
  std::vector<uint32_t> colour;
  std::vector<float> depth;
  raster::RasterStats stats;
};

raster::ScreenVertex to_screen(const raster::ClipVertex& c) {
  raster::ScreenVertex s;
  s.x = (c.x / c.w + 1.0f) * kWidth * 0.5f;
  s.y = (1.0f - c.y / c.w) * kHeight * 0.5f;
  s.z = c.z / c.w;
  s.rhw = 1.0f / c.w;
  s.diffuse = c.diffuse, s.specular = c.specular, s.u = c.u, s.v = c.v;
  return s;
}

// Draws the case into a surface of `format`; threads 0 draws without a
// batch, one primitive at a time. A clear in the middle of the batch must
// draw what was queued before it, into the rows it does not clear.
Picture draw(const Case& c, display::PixelFormat format, int threads, const raster::Texture* texture,
             int count = 60) {
  test::RasterRig rig(kWidth, kHeight, format);
  rig.reset(0x305070);
  raster::Rasterizer& r = rig.rasterizer;
  r.set_viewport({3, 5, kWidth - 7, kHeight - 9});
  raster::RenderState s;
  s.shade = c.shade;
  s.cull = raster::CullMode::kNone;
  s.texture = c.textured ? texture : nullptr;
  s.filter = c.filter;
  s.blend = c.blend;
  s.depth_write = c.depth_write;
  s.colour_key = c.colour_key;
  s.specular = true;
  if (c.fog) s.fog = {raster::FogMode::kLinear, 3.0f, 11.0f, 0x806040};
  r.set_state(s);
  if (threads > 0) {
    raster::set_raster_threads(threads);
    r.begin_batch();
  }
  const std::vector<raster::ClipVertex> v = triangles(2024, count);
  for (size_t i = 0; i + 2 < v.size(); i += 3) {
    if (i == v.size() / 2) {
      r.set_viewport({20, 30, 40, 20});
      r.clear_depth(0.5f);
      r.set_viewport({3, 5, kWidth - 7, kHeight - 9});
    }
    if (c.draw == Draw::kScreen) r.draw_screen_triangle(to_screen(v[i]), to_screen(v[i + 1]), to_screen(v[i + 2]));
    else r.draw_triangle(v[i], v[i + 1], v[i + 2]);
  }
  if (threads > 0) r.end_batch();
  Picture p;
  p.stats = r.stats();
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      p.colour.push_back(rig.surface.read(x, y));
      p.depth.push_back(rig.depth.at(x, y));
    }
  return p;
}

// A size x size texture of random texels, alpha included.
std::unique_ptr<raster::Texture> noise_texture(int size, uint32_t seed) {
  std::vector<uint32_t> texels(static_cast<size_t>(size) * size);
  Lcg rng{seed};
  for (uint32_t& t : texels) t = rng.next();
  std::string error;
  auto texture = raster::Texture::create(texels, size, size, {}, &error);
  EXPECT_TRUE(texture) << error;
  return texture;
}

// Every pixel, depth value and count of `p` as in `reference`.
void expect_same(const Picture& p, const Picture& reference) {
  int colour_diffs = 0, depth_diffs = 0;
  for (size_t i = 0; i < p.colour.size(); ++i) {
    colour_diffs += p.colour[i] != reference.colour[i];
    depth_diffs += p.depth[i] != reference.depth[i];
  }
  EXPECT_EQ(colour_diffs, 0);
  EXPECT_EQ(depth_diffs, 0);
  EXPECT_EQ(p.stats.pixels_written, reference.stats.pixels_written);
  EXPECT_EQ(p.stats.triangles_drawn, reference.stats.triangles_drawn);
  EXPECT_EQ(p.stats.triangles_submitted, reference.stats.triangles_submitted);
}

class RasterThreads : public ::testing::Test {
 protected:
  void TearDown() override { raster::set_raster_threads(before_); }
  const int before_ = raster::raster_threads();
};

TEST_F(RasterThreads, BandedBatchesDrawWhatOneAtATimeDraws) {
  const auto texture = noise_texture(32, 99);
  ASSERT_TRUE(texture);
  for (const display::PixelFormat format : {display::PixelFormat::kXrgb8888, display::PixelFormat::kRgb565})
    for (const Case& c : kCases) {
      const Picture reference = draw(c, format, 0, texture.get());
      ASSERT_GT(reference.stats.pixels_written, 500u) << c.name;
      for (const int threads : {1, 2, 4}) {
        SCOPED_TRACE(std::string(c.name) + (format == display::PixelFormat::kRgb565 ? " 565" : " 8888") + ", " +
                     std::to_string(threads) + " threads");
        expect_same(draw(c, format, threads, texture.get()), reference);
      }
    }
}

// Enough primitives that the queue hands full chunks to the pool threads
// while more are queued: translucent ones show any change of order between
// chunks, and the clear half-way falls while a chunk may be in flight.
TEST_F(RasterThreads, ChunksDrawnWhileQueuingKeepTheOrder) {
  const auto texture = noise_texture(16, 5);
  ASSERT_TRUE(texture);
  constexpr int kCount = 2 * static_cast<int>(raster::detail::BandQueue::kChunkPrimitives) + 300;
  for (const Case& c : {kCases[0], kCases[2]}) {
    const Picture reference = draw(c, display::PixelFormat::kXrgb8888, 0, texture.get(), kCount);
    for (const int threads : {2, 3}) {
      SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(threads) + " threads");
      expect_same(draw(c, display::PixelFormat::kXrgb8888, threads, texture.get(), kCount), reference);
    }
  }
}

// The queue is drawn before anything that could see or move its target:
// reading the picture right after a clear or a change of target shows the
// queued triangle.
TEST_F(RasterThreads, QueueIsDrawnBeforeTheTargetChanges) {
  raster::set_raster_threads(3);
  test::RasterRig rig(kWidth, kHeight);
  display::Surface other(kWidth, kHeight, display::PixelFormat::kXrgb8888);
  raster::RenderState s;
  s.cull = raster::CullMode::kNone;
  rig.rasterizer.set_state(s);
  const raster::ClipVertex a = test::view_vertex(-3, -3, 4, 0xFFFF0000), b = test::view_vertex(3, -3, 4, 0xFFFF0000),
                           c = test::view_vertex(0, 3, 4, 0xFFFF0000);
  rig.rasterizer.begin_batch();
  rig.rasterizer.draw_triangle(a, b, c);
  EXPECT_EQ(rig.count_not(0), 0);  // still queued
  rig.rasterizer.set_target({&other, nullptr});
  const int drawn = rig.count_not(0);
  EXPECT_GT(drawn, 100);
  rig.rasterizer.draw_triangle(a, b, c);
  rig.rasterizer.end_batch();
  int in_other = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) in_other += other.read(x, y) != 0;
  EXPECT_EQ(in_other, drawn);
}

}  // namespace
}  // namespace vexor
