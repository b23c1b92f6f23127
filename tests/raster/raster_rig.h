// Shared pieces of the rasterizer tests: a target with its depth buffer, a
// small perspective projection, a checkerboard texture and golden images.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/display/surface.h"
#include "platform/raster/raster.h"

namespace vexor::test {

struct RasterRig {
  RasterRig(int width, int height, display::PixelFormat format = display::PixelFormat::kXrgb8888);
  display::Surface surface;
  raster::DepthBuffer depth;
  raster::Rasterizer rasterizer;
  // Clears colour and depth, and sets the whole surface as the viewport.
  void reset(uint32_t background = 0x000000);
  // Pixels whose colour differs from `background`.
  int count_not(uint32_t background) const;
};

// A view-space point (x right, y up, z forward, in world units) through a
// 90-degree perspective projection with near 1 and far 100: clip space as
// the rasterizer takes it.
raster::ClipVertex view_vertex(float x, float y, float z, uint32_t diffuse = 0xFFFFFFFF, float u = 0,
                               float v = 0);

// width x height texels of two colours in squares of `cell` texels.
std::unique_ptr<raster::Texture> checkerboard(int width, int height, int cell, uint32_t a, uint32_t b,
                                              bool mipmaps = true);

// Small deterministic generator, so every run draws the same random
// triangles and textures.
struct Lcg {
  uint32_t s;
  uint32_t next() { return s = s * 1664525u + 1013904223u; }
  // Uniform in [lo, hi).
  float in(float lo, float hi) { return lo + (hi - lo) * static_cast<float>(next() >> 8) / 16777216.0f; }
};

// Compares the surface with tests/raster/golden/<name>.png pixel for pixel.
// With VEXOR_UPDATE_GOLDEN=1 in the environment the PNG is written instead.
void expect_golden(const display::Surface& surface, const std::string& name);

}  // namespace vexor::test
