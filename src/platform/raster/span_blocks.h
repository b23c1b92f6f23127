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

// Lane products where both factors and the product fit 16 bits, which all
// the colour arithmetic here meets (bytes times bytes or weights up to 256,
// and 0x00FF00FF-masked pairs, whose halves multiply apart without a carry
// between them): one 16-bit multiply per half gives the 32-bit product's
// bits, and costs far less than a 32-bit multiply.
typedef uint16_t U16x16 __attribute__((vector_size(32)));
U32 mul16(U32 a, U32 b) { return reinterpret_cast<U32>(reinterpret_cast<U16x16>(a) * reinterpret_cast<U16x16>(b)); }
// A weight for both 16-bit halves of a lane.
U32 both_halves(U32 w) { return w | (w << 16); }

// The vector forms of pixel_ops.h, lane by lane the same arithmetic.
U32 div255v(U32 x) {
  x += 128;
  return (x + (x >> 8)) >> 8;
}
U32 mul255v(U32 a, U32 b) { return div255v(mul16(a, b)); }
// a * f + b * (255 - f) / 255 for bytes: each sum is at most 255 * 255.
U32 mix255v(U32 a, U32 f, U32 b, U32 nf) { return div255v(mul16(a, f) + mul16(b, nf)); }
U32 minv(U32 a, U32 b) { return a < b ? a : b; }
// With f + g = 256 each pair of sums stays below 2^16, so no carry crosses
// the halves and the sums equal the 32-bit ones.
U32 lerp_argbv(U32 a, U32 b, U32 f) {
  const U32 f2 = both_halves(f), g2 = both_halves(256 - f);
  const U32 rb = ((mul16(a & 0x00FF00FFu, g2) + mul16(b & 0x00FF00FFu, f2)) >> 8) & 0x00FF00FFu;
  const U32 ag = (mul16((a >> 8) & 0x00FF00FFu, g2) + mul16((b >> 8) & 0x00FF00FFu, f2)) & 0xFF00FF00u;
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

#if defined(__AVX2__)
template <class V>
__m256i as_m256i(V v) {
  static_assert(sizeof(V) == sizeof(__m256i));
  __m256i out;
  std::memcpy(&out, &v, sizeof out);
  return out;
}

// The texels at `index` and `index + 1` of every lane, each pair gathered as
// one 64-bit element: half the elements of two 32-bit gathers, and gathers
// cost by the element. Lanes 0, 1, 4, 5 go to the first gather and 2, 3, 6, 7
// to the second, so that the even and odd words of each 128-bit half of the
// two results hold the lanes in order.
void gather_pairs(const uint32_t* texels, U32 index, U32* first, U32* second) {
  const __m256i order = _mm256_permutevar8x32_epi32(as_m256i(index), _mm256_setr_epi32(0, 1, 4, 5, 2, 3, 6, 7));
  const auto* base = reinterpret_cast<const long long*>(texels);
  const __m256 a = _mm256_castsi256_ps(_mm256_i32gather_epi64(base, _mm256_castsi256_si128(order), 4));
  const __m256 b = _mm256_castsi256_ps(_mm256_i32gather_epi64(base, _mm256_extracti128_si256(order, 1), 4));
  const __m256 even = _mm256_shuffle_ps(a, b, 0x88), odd = _mm256_shuffle_ps(a, b, 0xDD);
  std::memcpy(first, &even, sizeof *first);
  std::memcpy(second, &odd, sizeof *second);
}
#endif

U32 sample_bilinear_v(const LevelV& l, U32 u, U32 v) {
  const U32 uu = u - 0x8000u, vv = v - 0x8000u;
  const U32 x0 = (uu >> 16) & l.umask, x1 = (x0 + 1) & l.umask;
  const U32 y0 = ((vv >> 16) & l.vmask) << l.shift, y1 = (((vv >> 16) + 1) & l.vmask) << l.shift;
  const U32 fu = (uu >> 8) & 255u, fv = (vv >> 8) & 255u;
#if defined(__AVX2__)
  // Unless a lane's left texel ends its texture row (its right one then
  // wraps to the row's start), the two lie side by side in memory.
  const __m256i wraps = as_m256i(x0 == l.umask);
  if (_mm256_testz_si256(wraps, wraps)) {
    U32 t00, t01, t10, t11;
    gather_pairs(l.texels, y0 | x0, &t00, &t01);
    gather_pairs(l.texels, y1 | x0, &t10, &t11);
    return lerp_argbv(lerp_argbv(t00, t01, fu), lerp_argbv(t10, t11, fu), fv);
  }
#endif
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

typedef int32_t I4 __attribute__((vector_size(16)));
typedef double D4 __attribute__((vector_size(32)));
typedef uint16_t U16 __attribute__((vector_size(16)));

F32 load8(const float* from) {
  F32 v;
  std::memcpy(&v, from, sizeof v);
  return v;
}

// Own copy of Planes::at: an inline function of a shared header built here
// with wider instructions could be the copy the linker keeps for every caller.
float plane_at(const Planes& p, int attr, float x, float y) {
  return p.value[attr] + p.dx[attr] * (x - p.origin_x) + p.dy[attr] * (y - p.origin_y);
}

// clamp_byte_fixed on every lane: 0..255 as 16.16, NaN to 0.
I32 clamp_byte_fixed_v(F32 v) {
  const F32 top = F32{} + 255.0f;
  const F32 clamped = v > top ? top : v;
  return (v > 0.0f) & __builtin_convertvector(clamped * 65536.0f, I32);
}

// num / den with integer division's truncation, through doubles. Every int32
// is a double exactly. A quotient that is an integer k is then exact; any
// other lies strictly between k and k + 1 (in magnitude), at least 1 / |den|
// from k + 1, while rounding moves it by at most half an ulp, below
// (k + 1) * 2^-53 <= (|num| + |den|) / |den| * 2^-53 < 1 / |den| whenever
// |num| + |den| < 2^53, which all int32 pairs meet. So truncating the rounded
// quotient gives num / den.
I32 divide_lanes(I32 num, int den) {
  const D4 d = D4{} + static_cast<double>(den);
  const I4 lo = __builtin_shufflevector(num, num, 0, 1, 2, 3), hi = __builtin_shufflevector(num, num, 4, 5, 6, 7);
  const I4 qlo = __builtin_convertvector(__builtin_convertvector(lo, D4) / d, I4);
  const I4 qhi = __builtin_convertvector(__builtin_convertvector(hi, D4) / d, I4);
  return __builtin_shufflevector(qlo, qhi, 0, 1, 2, 3, 4, 5, 6, 7);
}

// The eight channel ramps of a span, lanes R, G, B, A, SR, SG, SB, fog: both
// ends clamped, the 16.16 value at the first pixel and the step per pixel,
// as make_ramp gives them.
struct Ramps {
  I32 value, step;
};
Ramps ramps_for(const Planes& p, float fxa, float fxb, float fy, int n) {
  static_assert(kG == kR + 1 && kB == kR + 2 && kA == kR + 3 && kSR == kR + 4 && kSG == kR + 5 &&
                kSB == kR + 6 && kFog == kR + 7 && kAttrCount == kR + kLanes);
  const F32 value = load8(p.value + kR), dx = load8(p.dx + kR), dy = load8(p.dy + kR);
  const F32 yterm = dy * (fy - p.origin_y);
  const I32 a = clamp_byte_fixed_v(value + dx * (fxa - p.origin_x) + yterm);
  if (n <= 1) return {a, I32{}};
  const I32 b = clamp_byte_fixed_v(value + dx * (fxb - p.origin_x) + yterm);
  return {a, divide_lanes(b - a, n - 1)};
}

// One channel of a block: lane i holds the channel's 16.16 value at pixel
// i of the block; advanced by the pixels a block covers.
struct Channel {
  I32 now;
  int32_t step;
  U32 byte() const { return __builtin_convertvector(now >> 16, U32); }
  void advance(int m) { now += step * m; }
};
Channel channel(const Ramps& r, int lane) {
  return {r.value[lane] + kLaneIndexSigned * r.step[lane], r.step[lane]};
}

// A texture block's addressing from start_block, kept to the low 32 bits: lane i of u and v is the coordinate at pixel i of the next block.
struct TexWalk {
  LevelV l0, l1;
  uint32_t frac;
  U32 u, v;
  uint32_t du, dv;
  void advance(int m) { u += du * static_cast<uint32_t>(m), v += dv * static_cast<uint32_t>(m); }
};
TexWalk walk_for(const TexBlock& b) {
  const uint32_t du = static_cast<uint32_t>(b.du), dv = static_cast<uint32_t>(b.dv);
  return {level_v(b.l0), level_v(b.l1), b.frac, static_cast<uint32_t>(b.u) + kLaneIndex * du,
          static_cast<uint32_t>(b.v) + kLaneIndex * dv, du, dv};
}

// The depth values of a block, accumulated one pixel after another as the
// one-pixel loop does; z is left at the pixel after the block's m pixels.
F32 depth_lanes(float* z, float dz, int m) {
  const float z0 = *z, z1 = z0 + dz, z2 = z1 + dz, z3 = z2 + dz, z4 = z3 + dz, z5 = z4 + dz, z6 = z5 + dz,
              z7 = z6 + dz;
  const F32 out = {z0, z1, z2, z3, z4, z5, z6, z7};
  *z = m == kLanes ? z7 + dz : out[m];
  return out;
}

int count_live(I32 live) {
#if defined(__AVX2__)
  __m256 l;
  std::memcpy(&l, &live, sizeof l);
  return __builtin_popcount(static_cast<unsigned>(_mm256_movemask_ps(l)));
#else
  int n = 0;
  for (int i = 0; i < kLanes; ++i) n += live[i] != 0;
  return n;
#endif
}

// 32-bit lanes from memory: a whole block in one load, and so a partial one
// whose eight lanes lie inside the row's memory (`whole`); any other through
// a masked load where the processor has one.
template <class V, class T>
V load_part(const T* from, int m, bool whole) {
  static_assert(sizeof(T) == 4 && sizeof(V) == 32);
  if (m == kLanes || whole) {
    V v;
    std::memcpy(&v, from, sizeof v);
    return v;
  }
#if defined(__AVX2__)
  const __m256i got = _mm256_maskload_epi32(reinterpret_cast<const int*>(from), as_m256i(kLaneIndexSigned < m));
  V v;
  std::memcpy(&v, &got, sizeof v);
  return v;
#else
  return load_lanes(from, m, V{});
#endif
}

// Writes the first m lanes of `value` where `live` is set and of `prior`
// elsewhere, `prior` holding what memory has in the lanes not live. A
// partial block whose eight lanes lie inside the row's memory (`whole`) is
// written as one vector, its lanes past m (never live) with what was read
// there: only the thread drawing a row touches it, so they stay as they
// were. Any other is written lane by lane: masked stores are slow on some
// processors that have them.
template <class V, class T>
void store_live(T* to, int m, I32 live, V value, V prior, bool whole) {
  static_assert(sizeof(T) == 4 && sizeof(V) == 32);
  const V merged = live ? value : prior;
  if (m == kLanes || whole) {
    std::memcpy(to, &merged, sizeof merged);
    return;
  }
  for (int i = 0; i < m; ++i) to[i] = merged[i];
}

template <bool k565, int kDepth, int kColour, int kTexture, bool kBlend, bool kFogged>
uint32_t draw_span_blocks(const SpanContext& c, const Planes& p, int y, int x0, int x1) {
  constexpr bool kTest = (kDepth & 1) != 0, kWrite = (kDepth & 2) != 0;
  constexpr bool kKey = kTexture >= 5;
  constexpr int kSampler = kTexture >= 5 ? kTexture - 4 : kTexture;
  constexpr bool kRamps = kColour != kFlatColour || kFogged;
  using Pixel = std::conditional_t<k565, uint16_t, uint32_t>;

  const int n = x1 - x0;
  const float fy = static_cast<float>(y) + 0.5f;
  const float fxa = static_cast<float>(x0) + 0.5f, fxb = static_cast<float>(x1 - 1) + 0.5f;
  Pixel* out = reinterpret_cast<Pixel*>(c.colour + static_cast<ptrdiff_t>(y) * c.colour_pitch);
  // Pixels and depth values each row's memory holds from its start.
  const int colour_room = c.colour_pitch / static_cast<int>(sizeof(Pixel)), depth_room = c.depth_pitch;
  float* zrow = nullptr;
  float z = 0, dz = 0;
  if constexpr (kTest || kWrite) {
    zrow = c.depth + static_cast<ptrdiff_t>(y) * c.depth_pitch;
    z = plane_at(p, kZ, fxa, fy);
    dz = p.dx[kZ];
  }

  Ramps ramps{};
  if constexpr (kRamps) ramps = ramps_for(p, fxa, fxb, fy, n);
  Channel r{}, g{}, b{}, a{}, sr{}, sg{}, sb{}, fog{};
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
    r = channel(ramps, kR - kR), g = channel(ramps, kG - kR), b = channel(ramps, kB - kR);
    a = channel(ramps, kA - kR);
    if constexpr (kColour == kGouraudSpecular) {
      sr = channel(ramps, kSR - kR), sg = channel(ramps, kSG - kR), sb = channel(ramps, kSB - kR);
    }
  }
  U32 fog_r{}, fog_g{}, fog_b{};
  if constexpr (kFogged) {
    fog = channel(ramps, kFog - kR);
    fog_r = splat((c.fog_colour >> 16) & 255), fog_g = splat((c.fog_colour >> 8) & 255);
    fog_b = splat(c.fog_colour & 255);
  }

  int tex_block = n;
  RowStart row_start;
  if constexpr (kSampler != 0) tex_block = block_length(c, p, fxa, fxb, fy, n, &row_start);
  TexWalk walk{};

  uint32_t written = 0;
  int x = x0;
  while (x < x1) {
    const int tex_end = std::min(x1, x + tex_block);
    if constexpr (kSampler != 0) {
      TexBlock tb;
      start_block(&tb, c, p, x, tex_end, fy, x == x0 ? &row_start : nullptr);
      walk = walk_for(tb);
    }
    while (x < tex_end) {
      const int m = std::min(kLanes, tex_end - x);
      I32 live = kLaneIndexSigned < m;
      // Whether all eight lanes of the block lie inside the row's memory.
      [[maybe_unused]] const bool colour_whole = x + kLanes <= colour_room;
      [[maybe_unused]] const bool depth_whole = x + kLanes <= depth_room;

      F32 mine{}, stored{};
      if constexpr (kTest || kWrite) mine = depth_lanes(&z, dz, m);
      if constexpr (kTest) {
        stored = load_part<F32>(zrow + x, m, depth_whole);
        live &= mine <= stored;
      }

      U32 cr, cg, cb, ca;
      if constexpr (kColour == kFlatColour) {
        cr = flat_r, cg = flat_g, cb = flat_b, ca = flat_a;
      } else {
        cr = r.byte(), cg = g.byte(), cb = b.byte(), ca = a.byte();
      }
      if constexpr (kSampler != 0) {
        const U32 t = sample_v<kSampler>(walk.l0, walk.l1, walk.frac, walk.u, walk.v);
        walk.advance(m);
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
        cr = minv(cr + sr.byte(), splat(255)), cg = minv(cg + sg.byte(), splat(255));
        cb = minv(cb + sb.byte(), splat(255));
      }
      if constexpr (kFogged) {
        const U32 f = fog.byte(), nf = 255 - f;
        cr = mix255v(cr, f, fog_r, nf);
        cg = mix255v(cg, f, fog_g, nf);
        cb = mix255v(cb, f, fog_b, nf);
      }
      if constexpr (kColour != kFlatColour) r.advance(m), g.advance(m), b.advance(m), a.advance(m);
      if constexpr (kColour == kGouraudSpecular) sr.advance(m), sg.advance(m), sb.advance(m);
      if constexpr (kFogged) fog.advance(m);

      if constexpr (k565) {
        U16 old16;
        if (colour_whole) std::memcpy(&old16, out + x, sizeof old16);
        else old16 = load_lanes(out + x, m, U16{});
        const U32 old = __builtin_convertvector(old16, U32);
        if constexpr (kBlend) {
          const U32 r5 = (old >> 11) & 31u, g6 = (old >> 5) & 63u, b5 = old & 31u;
          const U32 dst = ((r5 << 3 | r5 >> 2) << 16) | ((g6 << 2 | g6 >> 4) << 8) | (b5 << 3 | b5 >> 2);
          const U32 na = 255 - ca;
          cr = mix255v(cr, ca, (dst >> 16) & 255u, na);
          cg = mix255v(cg, ca, (dst >> 8) & 255u, na);
          cb = mix255v(cb, ca, dst & 255u, na);
        }
        const U32 rgb = (cr << 16) | (cg << 8) | cb;
        const U32 packed = ((rgb >> 8) & 0xF800u) | ((rgb >> 5) & 0x07E0u) | ((rgb >> 3) & 0x001Fu);
        const U16 merged = __builtin_convertvector(live ? packed : old, U16);
        if (m == kLanes || colour_whole) std::memcpy(out + x, &merged, sizeof merged);
        else std::memcpy(out + x, &merged, sizeof(Pixel) * static_cast<size_t>(m));
      } else {
        // Without a depth test or colour key every lane of a block is live,
        // so a block is written without reading it first.
        constexpr bool kMayDrop = kTest || kKey;
        U32 prior{};
        if (kBlend || kMayDrop || m < kLanes) prior = load_part<U32>(out + x, m, colour_whole);
        if constexpr (kBlend) {
          const U32 na = 255 - ca;
          cr = mix255v(cr, ca, (prior >> 16) & 255u, na);
          cg = mix255v(cg, ca, (prior >> 8) & 255u, na);
          cb = mix255v(cb, ca, prior & 255u, na);
        }
        store_live(out + x, m, live, (cr << 16) | (cg << 8) | cb, prior, colour_whole);
      }
      if constexpr (kWrite) {
        if (!kTest && (kKey || m < kLanes)) stored = load_part<F32>(zrow + x, m, depth_whole);
        store_live(zrow + x, m, live, mine, stored, depth_whole);
      }
      written += static_cast<uint32_t>(count_live(live));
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
