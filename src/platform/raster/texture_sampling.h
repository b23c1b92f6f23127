// Texture addressing for the span loops: per block of pixels the exact
// perspective-divided coordinates at both ends and the mip level, per pixel
// integer stepping and sampling.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/raster/pixel_ops.h"
#include "platform/raster/raster_internal.h"

namespace vexor::raster::detail {

struct TexLevel {
  const uint32_t* texels;
  int shift;  // log2 of the width
  int64_t umask, vmask;
};

// Coordinates are 16.16 fixed point in texels of level l0; l1 is the next
// smaller level (coordinates >> 1), blended in by frac / 256.
struct TexBlock {
  TexLevel l0, l1;
  uint32_t frac;
  int64_t u, v, du, dv;
};

// The perspective-divided coordinates at a row's first pixel centre, which
// block_length finds on its way and start_block needs again for the row's
// first block. Only `valid` when they equal what start_block would compute.
struct RowStart {
  bool valid = false;
  float u = 0, v = 0;
};

// How many pixels of the row [fxa, fxb] (pixel centres, n pixels) may share
// one linear stepping of the texture coordinates; any answer of n or more
// means the whole row.
int block_length(const SpanContext& c, const Planes& p, float fxa, float fxb, float fy, int n, RowStart* start);

// Sets up the block of pixels [xa, xb) on the row whose centre is fy: exact
// coordinates at both ends, stepping between, and the mip level(s). `start`,
// if given, is block_length's for a row beginning at xa.
void start_block(TexBlock* b, const SpanContext& c, const Planes& p, int xa, int xb, float fy,
                 const RowStart* start = nullptr);

inline uint32_t sample_nearest(const TexLevel& l, int64_t u, int64_t v) {
  return l.texels[(((v >> 16) & l.vmask) << l.shift) | ((u >> 16) & l.umask)];
}

inline uint32_t sample_bilinear(const TexLevel& l, int64_t u, int64_t v) {
  const int64_t uu = u - 0x8000, vv = v - 0x8000;
  const int64_t x0 = (uu >> 16) & l.umask, x1 = (x0 + 1) & l.umask;
  const int64_t y0 = ((vv >> 16) & l.vmask) << l.shift, y1 = ((((vv >> 16) + 1) & l.vmask)) << l.shift;
  const uint32_t fu = static_cast<uint32_t>((uu >> 8) & 255), fv = static_cast<uint32_t>((vv >> 8) & 255);
  const uint32_t top = lerp_argb(l.texels[y0 | x0], l.texels[y0 | x1], fu);
  const uint32_t bottom = lerp_argb(l.texels[y1 | x0], l.texels[y1 | x1], fu);
  return lerp_argb(top, bottom, fv);
}

// kSampler: 1 nearest, 2 bilinear, 3 nearest in two levels, 4 bilinear in two levels.
template <int kSampler>
inline uint32_t sample(const TexBlock& b, int64_t u, int64_t v) {
  if constexpr (kSampler == 1) return sample_nearest(b.l0, u, v);
  if constexpr (kSampler == 2) return sample_bilinear(b.l0, u, v);
  if constexpr (kSampler == 3) return lerp_argb(sample_nearest(b.l0, u, v), sample_nearest(b.l1, u >> 1, v >> 1), b.frac);
  if constexpr (kSampler == 4)
    return lerp_argb(sample_bilinear(b.l0, u, v), sample_bilinear(b.l1, u >> 1, v >> 1), b.frac);
  return 0;
}

}  // namespace vexor::raster::detail
