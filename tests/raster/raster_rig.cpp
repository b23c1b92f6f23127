/*
 * Builds the rasterizer test rig and its helpers: a surface and depth buffer bound as the
 * rasterizer's target with a full-surface viewport, and a count of pixels that differ from a
 * background. It also maps view-space points to clip space, builds checkerboard textures and
 * compares surfaces against PNGs under tests/raster/golden.
 */
#include "raster/raster_rig.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/golden.h"

namespace vexor::test {

RasterRig::RasterRig(int width, int height, display::PixelFormat format)
    : surface(width, height, format), depth(width, height) {
  // The target is given the addresses of this rig's own surface and depth buffer.
  rasterizer.set_target({&surface, &depth});
  rasterizer.set_viewport({0, 0, width, height});
  reset();
}

void RasterRig::reset(uint32_t background) {
  surface.fill(background);
  depth.clear();
}

int RasterRig::count_not(uint32_t background) const {
  // On a 5-6-5 surface the background is packed and unpacked, so it compares equal to what read()
  // returns for pixels filled with it. On 32-bit surfaces only the top byte is dropped.
  const uint32_t expanded = surface.format() == display::PixelFormat::kRgb565
                                ? display::unpack_565(display::pack_565(background))
                                : background & 0x00FFFFFF;
  int n = 0;
  for (int y = 0; y < surface.height(); ++y)
    for (int x = 0; x < surface.width(); ++x) n += surface.read(x, y) != expanded;
  return n;
}

raster::ClipVertex view_vertex(float x, float y, float z, uint32_t diffuse, float u, float v) {
  constexpr float kNear = 1.0f, kFar = 100.0f;
  raster::ClipVertex c;
  c.x = x;
  c.y = y;
  // z at the near plane (1) maps to 0, and z at the far plane maps to 100, equal to w, so z/w runs
  // from 0 to 1. For z 4: 3 * 100/99 ≈ 3.03, and 3.03/4 ≈ 0.758.
  c.z = (z - kNear) * (kFar / (kFar - kNear));
  c.w = z;
  c.diffuse = diffuse;
  c.u = u;
  c.v = v;
  return c;
}

std::unique_ptr<raster::Texture> checkerboard(int width, int height, int cell, uint32_t a, uint32_t b,
                                              bool mipmaps) {
  std::vector<uint32_t> texels(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) texels[static_cast<size_t>(y) * width + x] = ((x / cell + y / cell) & 1) ? b : a;
  raster::TextureOptions options;
  options.mipmaps = mipmaps;
  std::string error;
  auto t = raster::Texture::create(texels, width, height, options, &error);
  EXPECT_TRUE(t) << error;
  return t;
}

void expect_golden(const display::Surface& surface, const std::string& name) {
  expect_golden_in(surface, "tests/raster/golden", name);
}

}  // namespace vexor::test
