// Software rasterizer throughput on a 640x480 target: a frame of about
// 10,000 textured Gouraud triangles (a perspective floor and back wall made
// of small quads), reported as frames and triangles per second, and raw fill
// rate of large overlapping triangles in pixels per second.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "platform/display/surface.h"
#include "platform/raster/raster.h"

namespace {

using namespace vexor;

// Maps a view-space point to clip space: w takes the depth, and z is scaled so that depth kNear
// gives c.z = 0 and depth kFar gives c.z = w. For example, z = 100 gives (99) * (100 / 99) = 100,
// so c.z / w runs 0..1 between the planes.
raster::ClipVertex view_vertex(float x, float y, float z, uint32_t diffuse, float u, float v) {
  constexpr float kNear = 1.0f, kFar = 100.0f;
  raster::ClipVertex c;
  c.x = x * 0.75f;  // 4:3 aspect
  c.y = y;
  c.z = (z - kNear) * (kFar / (kFar - kNear));
  c.w = z;
  c.diffuse = diffuse;
  c.u = u;
  c.v = v;
  return c;
}

// A 64 x 64 checkerboard of 8-texel squares, whose colour is chosen by the parity of x / 8 + y /
// 8.
std::unique_ptr<raster::Texture> checker_texture() {
  std::vector<uint32_t> texels(64 * 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) texels[y * 64 + x] = ((x / 8 + y / 8) & 1) ? 0xFFE0D0C0 : 0xFF305080;
  std::string error;
  return raster::Texture::create(texels, 64, 64, {}, &error);
}

// A grid of quads between four corners: 2 * columns * rows triangles.
void add_grid(std::vector<raster::ClipVertex>* vertices, std::vector<uint16_t>* indexes, const float corner[4][3],
              int columns, int rows) {
  // Indexes are 16-bit, so every vertex a grid refers to must stay below 65,536; the two 50 x 50
  // grids here add 51 * 51 * 2 = 5,202.
  const uint16_t base = static_cast<uint16_t>(vertices->size());
  for (int j = 0; j <= rows; ++j)
    for (int i = 0; i <= columns; ++i) {
      const float s = static_cast<float>(i) / columns, t = static_cast<float>(j) / rows;
      float p[3];
      for (int k = 0; k < 3; ++k)
        p[k] = (corner[0][k] * (1 - s) + corner[1][k] * s) * (1 - t) + (corner[3][k] * (1 - s) + corner[2][k] * s) * t;
      // Red runs from 128 to 255 across s, green the same down t, and blue stays 0xC0; texture
      // coordinates repeat the texture eight times each way.
      const uint32_t shade = 0xFF000000 | static_cast<uint32_t>(128 + 127 * s) << 16 |
                             static_cast<uint32_t>(128 + 127 * t) << 8 | 0xC0;
      vertices->push_back(view_vertex(p[0], p[1], p[2], shade, s * 8, t * 8));
    }
  for (int j = 0; j < rows; ++j)
    for (int i = 0; i < columns; ++i) {
      // Cell corners: a top left, b to its right, d below a, c below b. With columns = 50 and base
      // 0, the first cell gives a = 0, b = 1, d = 51, c = 52, split along a-c.
      const uint16_t a = static_cast<uint16_t>(base + j * (columns + 1) + i), b = static_cast<uint16_t>(a + 1);
      const uint16_t d = static_cast<uint16_t>(a + columns + 1), c = static_cast<uint16_t>(d + 1);
      indexes->insert(indexes->end(), {a, c, d, a, b, c});
    }
}

// Filter setting and bits per pixel come from the benchmark arguments.
void BM_RasterTexturedFrame(benchmark::State& state) {
  // The argument is cast directly to the filter enum, so only values that enum defines are usable.
  const auto filter = static_cast<raster::Filter>(state.range(0));
  // Any bits argument other than 16 selects the 32-bit format.
  const auto format = state.range(1) == 16 ? display::PixelFormat::kRgb565 : display::PixelFormat::kXrgb8888;
  display::Surface surface(640, 480, format);
  raster::DepthBuffer depth(640, 480);
  const auto texture = checker_texture();
  std::vector<raster::ClipVertex> vertices;
  std::vector<uint16_t> indexes;
  // Floor: y = -1 from depth 1.5 to 40; back wall at depth 40.
  const float floor[4][3] = {{-4, -1, 40}, {4, -1, 40}, {4, -1, 1.5f}, {-4, -1, 1.5f}};
  const float wall[4][3] = {{-40, 30, 40}, {40, 30, 40}, {40, -1, 40}, {-40, -1, 40}};
  add_grid(&vertices, &indexes, floor, 50, 50);  // 5,000 triangles
  add_grid(&vertices, &indexes, wall, 50, 50);   // 5,000 triangles
  raster::Rasterizer r;
  r.set_target({&surface, &depth});
  r.set_viewport({0, 0, 640, 480});
  raster::RenderState s;
  s.texture = texture.get();
  s.filter = filter;
  r.set_state(s);
  for (auto _ : state) {
    r.clear_colour(0);
    r.clear_depth();
    r.draw_indexed(vertices, indexes);
    // Reading the surface keeps the draw's output observed, so the frame is not optimised away.
    benchmark::DoNotOptimize(surface.row(240));
  }
  // 30,000 indexes give 10,000 triangles a frame.
  const double triangles = static_cast<double>(indexes.size() / 3);
  state.counters["triangles_per_frame"] = triangles;
  // The stats are not reset in this function, so the total over every iteration is divided by the
  // iteration count.
  state.counters["pixels_per_frame"] =
      static_cast<double>(r.stats().pixels_written) / static_cast<double>(state.iterations());
  // kIsRate divides by the run's time, giving frames per second.
  state.counters["frames_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["triangles_per_s"] =
      benchmark::Counter(triangles * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RasterTexturedFrame)
    ->ArgNames({"filter", "bpp"})
    ->Args({0, 32})
    ->Args({3, 32})
    ->Args({5, 32})
    ->Args({5, 16})
    ->Unit(benchmark::kMillisecond);

// Ten screen-filling layers, farthest first so every pixel passes the
// depth test: the cost of the pixel loop alone.
void BM_RasterFillRate(benchmark::State& state) {
  display::Surface surface(640, 480, display::PixelFormat::kXrgb8888);
  raster::DepthBuffer depth(640, 480);
  const auto texture = checker_texture();
  raster::Rasterizer r;
  r.set_target({&surface, &depth});
  r.set_viewport({0, 0, 640, 480});
  raster::RenderState s;
  // A non-zero argument selects the checker texture; zero draws without one.
  s.texture = state.range(0) ? texture.get() : nullptr;
  s.filter = raster::Filter::kLinear;
  r.set_state(s);
  uint64_t pixels = 0;
  for (auto _ : state) {
    // Resetting each iteration makes pixels_written hold only this iteration's ten layers.
    r.reset_stats();
    r.clear_depth();
    for (int layer = 10; layer > 0; --layer) {
      // Layer 10 gives z = 12 and layer 1 gives z = 3; corners scale with z, so every layer
      // projects to the same x / w = ±0.75, y / w = ±1.
      const float z = 2.0f + static_cast<float>(layer);
      const raster::ClipVertex a = view_vertex(-z, -z, z, 0xFFFFFFFF, 0, 4), b = view_vertex(-z, z, z, 0xFF80FF80, 0, 0),
                               c = view_vertex(z, z, z, 0xFF8080FF, 4, 0), d = view_vertex(z, -z, z, 0xFFFF8080, 4, 4);
      // Triangles a, b, c and a, c, d together make one quad.
      r.draw_triangle(a, b, c);
      r.draw_triangle(a, c, d);
    }
    pixels += r.stats().pixels_written;
  }
  state.counters["pixels_per_s"] = benchmark::Counter(static_cast<double>(pixels), benchmark::Counter::kIsRate);
}
// Runs once untextured (0) and once textured (1).
BENCHMARK(BM_RasterFillRate)->ArgName("textured")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
