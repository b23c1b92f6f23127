// The span loop in blocks of eight pixels on vector registers, giving the
// same bytes as the one-pixel loop in span_pipeline.h: every colour step is
// integer, the depth values are accumulated one pixel after another exactly
// as there, and texture coordinates are kept to their low 32 bits, which are
// all that addressing a texture of at most kMaxTextureSize texels reads.
//
// Included by the span table files of each instruction set with
// VEXOR_SPAN_ISA naming the namespace, so that the SSE2 and AVX2 builds of
// these templates never share a symbol.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <utility>

#if defined(__AVX2__)
#include <immintrin.h>
#endif

#include "platform/display/surface.h"
#include "platform/raster/pixel_ops.h"
#include "platform/raster/raster_internal.h"
#include "platform/raster/span_pipeline.h"
#include "platform/raster/texture_sampling.h"

#ifndef VEXOR_SPAN_ISA
#error "VEXOR_SPAN_ISA names the instruction set namespace"
#endif

namespace vexor::raster::detail::VEXOR_SPAN_ISA {
namespace {

constexpr int kLanes = 8;
typedef uint32_t U32 __attribute__((vector_size(32)));
typedef int32_t I32 __attribute__((vector_size(32)));
typedef float F32 __attribute__((vector_size(32)));

const U32 kLaneIndex = {0, 1, 2, 3, 4, 5, 6, 7};
const I32 kLaneIndexSigned = {0, 1, 2, 3, 4, 5, 6, 7};

U32 splat(uint32_t v) { return U32{} + v; }

// The vector forms of pixel_ops.h, lane by lane the same arithmetic.
U32 div255v(U32 x) {
  x += 128;
  return (x + (x >> 8)) >> 8;
}
U32 mul255v(U32 a, U32 b) { return div255v(a * b); }
U32 minv(U32 a, U32 b) { return a < b ? a : b; }
U32 lerp_argbv(U32 a, U32 b, U32 f) {
  const U32 g = 256 - f;
  const U32 rb = (((a & 0x00FF00FFu) * g + (b & 0x00FF00FFu) * f) >> 8) & 0x00FF00FFu;
  const U32 ag = (((a >> 8) & 0x00FF00FFu) * g + ((b >> 8) & 0x00FF00FFu) * f) & 0xFF00FF00u;
  return rb | ag;
}

U32 gather(const uint32_t* texels, U32 index) {
#if defined(__AVX2__)
  __m256i i;
  std::memcpy(&i, &index, sizeof i);
  const __m256i t = _mm256_i32gather_epi32(reinterpret_cast<const int*>(texels), i, 4);
  U32 out;
  std::memcpy(&out, &t, sizeof out);
  return out;
#else
  return U32{texels[index[0]], texels[index[1]], texels[index[2]], texels[index[3]],
             texels[index[4]], texels[index[5]], texels[index[6]], texels[index[7]]};
#endif
}

// The first m lanes from or to memory; a whole block moves as one vector.
template <class T, class V>
V load_lanes(const T* from, int m, V fill) {
  static_assert(sizeof(V) == sizeof(T) * kLanes);
  if (m == kLanes) {
    std::memcpy(&fill, from, sizeof fill);
  } else {
    T lanes[kLanes];
    std::memcpy(lanes, &fill, sizeof lanes);
    std::memcpy(lanes, from, sizeof(T) * static_cast<size_t>(m));
    std::memcpy(&fill, lanes, sizeof fill);
  }
  return fill;
}

struct LevelV {
  const uint32_t* texels;
  uint32_t shift, umask, vmask;
};
LevelV level_v(const TexLevel& l) {
  return {l.texels, static_cast<uint32_t>(l.shift), static_cast<uint32_t>(l.umask), static_cast<uint32_t>(l.vmask)};
}

U32 sample_nearest_v(const LevelV& l, U32 u, U32 v) {
  return gather(l.texels, (((v >> 16) & l.vmask) << l.shift) | ((u >> 16) & l.umask));
}

U32 sample_bilinear_v(const LevelV& l, U32 u, U32 v) {
  const U32 uu = u - 0x8000u, vv = v - 0x8000u;
  const U32 x0 = (uu >> 16) & l.umask, x1 = (x0 + 1) & l.umask;
  const U32 y0 = ((vv >> 16) & l.vmask) << l.shift, y1 = (((vv >> 16) + 1) & l.vmask) << l.shift;
  const U32 fu = (uu >> 8) & 255u, fv = (vv >> 8) & 255u;
  const U32 top = lerp_argbv(gather(l.texels, y0 | x0), gather(l.texels, y0 | x1), fu);
  const U32 bottom = lerp_argbv(gather(l.texels, y1 | x0), gather(l.texels, y1 | x1), fu);
  return lerp_argbv(top, bottom, fv);
}

template <int kSampler>
U32 sample_v(const LevelV& l0, const LevelV& l1, uint32_t frac, U32 u, U32 v) {
  if constexpr (kSampler == 1) return sample_nearest_v(l0, u, v);
  if constexpr (kSampler == 2) return sample_bilinear_v(l0, u, v);
  if constexpr (kSampler == 3)
    return lerp_argbv(sample_nearest_v(l0, u, v), sample_nearest_v(l1, u >> 1, v >> 1), splat(frac));
  if constexpr (kSampler == 4)
    return lerp_argbv(sample_bilinear_v(l0, u, v), sample_bilinear_v(l1, u >> 1, v >> 1), splat(frac));
  return U32{};
}

// Own copies of Planes::at and make_ramp: an inline function of a shared
// header built here with wider instructions could be the copy the linker
// keeps for every caller.
float plane_at(const Planes& p, int attr, float x, float y) {
  return p.value[attr] + p.dx[attr] * (x - p.origin_x) + p.dy[attr] * (y - p.origin_y);
}
Ramp ramp_for(const Planes& p, int attr, float fxa, float fxb, float fy, int n) {
  const int32_t a = clamp_byte_fixed(plane_at(p, attr, fxa, fy));
  if (n <= 1) return {a, 0};
  const int32_t b = clamp_byte_fixed(plane_at(p, attr, fxb, fy));
  return {a, (b - a) / (n - 1)};
}

// A 16.16 channel ramp: lane i of a block starting k pixels into the span
// holds value + (k + i) * step, as the one-pixel loop reaches it.
U32 ramp_at(const Ramp& r, int k) {
  const I32 v = I32{} + r.value + r.step * k + kLaneIndexSigned * r.step;
  return __builtin_convertvector(v >> 16, U32);
}

template <bool k565, int kDepth, int kColour, int kTexture, bool kBlend, bool kFogged>
uint32_t draw_span_blocks(const SpanContext& c, const Planes& p, int y, int x0, int x1) {
  constexpr bool kTest = (kDepth & 1) != 0, kWrite = (kDepth & 2) != 0;
  constexpr bool kKey = kTexture >= 5;
  constexpr int kSampler = kTexture >= 5 ? kTexture - 4 : kTexture;
  using Pixel = std::conditional_t<k565, uint16_t, uint32_t>;

  const int n = x1 - x0;
  const float fy = static_cast<float>(y) + 0.5f;
  const float fxa = static_cast<float>(x0) + 0.5f, fxb = static_cast<float>(x1 - 1) + 0.5f;
  Pixel* out = reinterpret_cast<Pixel*>(c.colour + static_cast<ptrdiff_t>(y) * c.colour_pitch);
  float* zrow = nullptr;
  float z = 0, dz = 0;
  if constexpr (kTest || kWrite) {
    zrow = c.depth + static_cast<ptrdiff_t>(y) * c.depth_pitch;
    z = plane_at(p, kZ, fxa, fy);
    dz = p.dx[kZ];
  }

  Ramp r, g, b, a, sr, sg, sb, fog;
  U32 flat_r{}, flat_g{}, flat_b{}, flat_a{}, flat_sr{}, flat_sg{}, flat_sb{};
  if constexpr (kColour == kFlatColour) {
    flat_a = splat(c.flat_colour >> 24);
    flat_r = splat((c.flat_colour >> 16) & 255);
    flat_g = splat((c.flat_colour >> 8) & 255);
    flat_b = splat(c.flat_colour & 255);
    flat_sr = splat((c.flat_specular >> 16) & 255);
    flat_sg = splat((c.flat_specular >> 8) & 255);
    flat_sb = splat(c.flat_specular & 255);
  } else {
    r = ramp_for(p, kR, fxa, fxb, fy, n);
    g = ramp_for(p, kG, fxa, fxb, fy, n);
    b = ramp_for(p, kB, fxa, fxb, fy, n);
    a = ramp_for(p, kA, fxa, fxb, fy, n);
    if constexpr (kColour == kGouraudSpecular) {
      sr = ramp_for(p, kSR, fxa, fxb, fy, n);
      sg = ramp_for(p, kSG, fxa, fxb, fy, n);
      sb = ramp_for(p, kSB, fxa, fxb, fy, n);
    }
  }
  if constexpr (kFogged) fog = ramp_for(p, kFog, fxa, fxb, fy, n);
  const U32 fog_r = splat((c.fog_colour >> 16) & 255), fog_g = splat((c.fog_colour >> 8) & 255),
            fog_b = splat(c.fog_colour & 255);

  int tex_block = n;
  if constexpr (kSampler != 0) tex_block = block_length(c, p, fxa, fxb, fy, n);

  uint32_t written = 0;
  int x = x0;
  while (x < x1) {
    const int tex_end = std::min(x1, x + tex_block);
    TexBlock tb;
    LevelV l0{}, l1{};
    if constexpr (kSampler != 0) {
      start_block(&tb, c, p, x, tex_end, fy);
      l0 = level_v(tb.l0);
      l1 = level_v(tb.l1);
    }
    const int tex_start = x;
    while (x < tex_end) {
      const int m = std::min(kLanes, tex_end - x);
      const int k = x - x0;  // pixels into the span
      I32 live = kLaneIndexSigned < m;

      alignas(32) float zv[kLanes] = {};
      if constexpr (kTest || kWrite) {
        for (int i = 0; i < m; ++i) zv[i] = z, z += dz;
      }
      if constexpr (kTest) {
        const F32 stored = load_lanes(zrow + x, m, F32{});
        F32 mine;
        std::memcpy(&mine, zv, sizeof mine);
        live &= mine <= stored;
      }

      U32 cr, cg, cb, ca;
      if constexpr (kColour == kFlatColour) {
        cr = flat_r, cg = flat_g, cb = flat_b, ca = flat_a;
      } else {
        cr = ramp_at(r, k), cg = ramp_at(g, k), cb = ramp_at(b, k), ca = ramp_at(a, k);
      }
      if constexpr (kSampler != 0) {
        const uint32_t j = static_cast<uint32_t>(x - tex_start);
        const U32 step = kLaneIndex + j;
        const U32 u = static_cast<uint32_t>(tb.u) + step * static_cast<uint32_t>(tb.du);
        const U32 v = static_cast<uint32_t>(tb.v) + step * static_cast<uint32_t>(tb.dv);
        const U32 t = sample_v<kSampler>(l0, l1, tb.frac, u, v);
        if constexpr (kKey) live &= static_cast<I32>((t >> 24) >= 128u);
        cr = mul255v(cr, (t >> 16) & 255u);
        cg = mul255v(cg, (t >> 8) & 255u);
        cb = mul255v(cb, t & 255u);
        ca = mul255v(ca, t >> 24);
      }
      if constexpr (kColour == kFlatColour) {
        cr = minv(cr + flat_sr, splat(255)), cg = minv(cg + flat_sg, splat(255));
        cb = minv(cb + flat_sb, splat(255));
      } else if constexpr (kColour == kGouraudSpecular) {
        cr = minv(cr + ramp_at(sr, k), splat(255)), cg = minv(cg + ramp_at(sg, k), splat(255));
        cb = minv(cb + ramp_at(sb, k), splat(255));
      }
      if constexpr (kFogged) {
        const U32 f = ramp_at(fog, k), nf = 255 - f;
        cr = div255v(cr * f + fog_r * nf);
        cg = div255v(cg * f + fog_g * nf);
        cb = div255v(cb * f + fog_b * nf);
      }

      alignas(32) Pixel old[kLanes] = {};
      if constexpr (k565) {
        if (m == kLanes) std::memcpy(old, out + x, sizeof old);
        else std::memcpy(old, out + x, sizeof(Pixel) * static_cast<size_t>(m));
      } else {
        const U32 prior = load_lanes(out + x, m, U32{});
        std::memcpy(old, &prior, sizeof prior);
      }
      if constexpr (kBlend) {
        U32 dst;
        if constexpr (k565) {
          U32 p565{};
          for (int i = 0; i < kLanes; ++i) p565[i] = old[i];
          const U32 r5 = (p565 >> 11) & 31u, g6 = (p565 >> 5) & 63u, b5 = p565 & 31u;
          dst = ((r5 << 3 | r5 >> 2) << 16) | ((g6 << 2 | g6 >> 4) << 8) | (b5 << 3 | b5 >> 2);
        } else {
          std::memcpy(&dst, old, sizeof dst);
        }
        const U32 na = 255 - ca;
        cr = div255v(cr * ca + ((dst >> 16) & 255u) * na);
        cg = div255v(cg * ca + ((dst >> 8) & 255u) * na);
        cb = div255v(cb * ca + (dst & 255u) * na);
      }
      const U32 rgb = (cr << 16) | (cg << 8) | cb;
      if constexpr (k565) {
        const U32 packed = ((rgb >> 8) & 0xF800u) | ((rgb >> 5) & 0x07E0u) | ((rgb >> 3) & 0x001Fu);
        for (int i = 0; i < m; ++i)
          if (live[i]) old[i] = static_cast<uint16_t>(packed[i]);
        if (m == kLanes) std::memcpy(out + x, old, sizeof old);
        else std::memcpy(out + x, old, sizeof(Pixel) * static_cast<size_t>(m));
      } else {
        U32 prior;
        std::memcpy(&prior, old, sizeof prior);
        const U32 merged = live ? rgb : prior;
        if (m == kLanes) {
          std::memcpy(out + x, &merged, sizeof merged);
        } else {
          for (int i = 0; i < m; ++i) out[x + i] = merged[i];
        }
      }
      if constexpr (kWrite) {
        for (int i = 0; i < m; ++i)
          if (live[i]) zrow[x + i] = zv[i];
      }
      for (int i = 0; i < m; ++i) written += live[i] != 0;
      x += m;
    }
  }
  return written;
}

template <bool k565, int kIndex>
constexpr SpanFn block_entry() {
  constexpr int depth = kIndex % kDepthModes;
  constexpr int colour = kIndex / kDepthModes % kColourStages;
  constexpr int texture = kIndex / (kDepthModes * kColourStages) % kTextureStages;
  constexpr int rest = kIndex / (kDepthModes * kColourStages * kTextureStages);
  return &span_rows<&draw_span_blocks<k565, depth, colour, texture, (rest & 1) != 0, (rest & 2) != 0>>;
}

template <bool k565, int... kIndexes>
constexpr std::array<SpanFn, sizeof...(kIndexes)> make_block_table(std::integer_sequence<int, kIndexes...>) {
  return {block_entry<k565, kIndexes>()...};
}

}  // namespace
}  // namespace vexor::raster::detail::VEXOR_SPAN_ISA
