// Texture creation: resampling to power-of-two sizes, colour keys and the
// box-filtered mip chain.
#include <algorithm>
#include <bit>

#include "platform/raster/raster.h"

namespace vexor::raster {
namespace {

// Rounds up to a power of two, capped at kMaxTextureSize. For example, 300 becomes 512 and 64
// stays 64. create has already ruled out sizes below one.
int fitted_size(int n) {
  const unsigned up = std::bit_ceil(static_cast<unsigned>(n));
  return static_cast<int>(std::min<unsigned>(up, kMaxTextureSize));
}

// Both sizes are powers of two, so countr_zero gives log2, for example 8 for 256. The texels start
// at zero.
Texture::Level make_level(int width, int height) {
  return {width, height, std::countr_zero(static_cast<unsigned>(width)),
          std::countr_zero(static_cast<unsigned>(height)),
          std::vector<uint32_t>(static_cast<size_t>(width) * height)};
}

// One texel of the next level: the 2x2 (or 2x1, 1x2) block below it averaged
// with colours weighted by alpha, so transparent texels lend no colour.
uint32_t box_average(const uint32_t* texels, int count) {
  uint32_t alpha = 0, r = 0, g = 0, b = 0;
  for (int i = 0; i < count; ++i) {
    const uint32_t t = texels[i], a = t >> 24;
    alpha += a;
    r += ((t >> 16) & 255) * a;
    g += ((t >> 8) & 255) * a;
    b += (t & 255) * a;
  }
  // A block with no alpha at all becomes transparent black, and this early return avoids dividing
  // by zero.
  if (alpha == 0) return 0;
  const uint32_t half = alpha / 2;
  // Both divisions round to nearest. Example: one opaque red texel among four keeps red 255 and
  // gets alpha (255 + 2) / 4 = 64.
  const uint32_t out_a = (alpha + static_cast<uint32_t>(count) / 2) / static_cast<uint32_t>(count);
  return (out_a << 24) | (((r + half) / alpha) << 16) | (((g + half) / alpha) << 8) | ((b + half) / alpha);
}

Texture::Level next_level(const Texture::Level& src) {
  Texture::Level dst = make_level(std::max(src.width / 2, 1), std::max(src.height / 2, 1));
  // Once a side reaches 1 it stops halving, so a 4x1 level averages 2x1 blocks into a 2x1 level.
  const int sx = src.width > 1 ? 2 : 1, sy = src.height > 1 ? 2 : 1;
  for (int y = 0; y < dst.height; ++y)
    for (int x = 0; x < dst.width; ++x) {
      uint32_t block[4];
      int n = 0;
      for (int j = 0; j < sy; ++j)
        for (int i = 0; i < sx; ++i) block[n++] = src.texels[static_cast<size_t>(y * sy + j) * src.width + x * sx + i];
      dst.texels[static_cast<size_t>(y) * dst.width + x] = box_average(block, n);
    }
  return dst;
}

}  // namespace

std::unique_ptr<Texture> Texture::create(std::span<const uint32_t> pixels, int width, int height,
                                         const TextureOptions& options, std::string* error) {
  if (width < 1 || height < 1 || pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height)) {
    if (error) *error = "texture size does not match its pixels";
    return nullptr;
  }
  std::unique_ptr<Texture> t(new Texture());
  Level base = make_level(fitted_size(width), fitted_size(height));
  for (int y = 0; y < base.height; ++y) {
    // This is nearest-neighbour resampling. With height 300 fitted to 512, row 511 reads source
    // row 511 * 300 / 512 = 299, which stays in range.
    const size_t sy = static_cast<size_t>(y) * height / base.height;
    for (int x = 0; x < base.width; ++x) {
      const size_t sx = static_cast<size_t>(x) * width / base.width;
      uint32_t p = pixels[sy * width + sx];
      // The key compares RGB only. A match becomes fully transparent black and marks the texture
      // as keyed.
      if (options.colour_key && (p & 0x00FFFFFF) == (*options.colour_key & 0x00FFFFFF)) {
        p = 0;
        t->keyed_ = true;
      }
      base.texels[static_cast<size_t>(y) * base.width + x] = p;
    }
  }
  t->levels_.push_back(std::move(base));
  // Each new level is built from the last one pushed, down to 1x1.
  while (options.mipmaps && (t->levels_.back().width > 1 || t->levels_.back().height > 1))
    t->levels_.push_back(next_level(t->levels_.back()));
  return t;
}

}  // namespace vexor::raster
