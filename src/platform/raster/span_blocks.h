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

#include <emmintrin.h>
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

// Colours are worked on as channel pairs, one byte in each 16-bit half of
// a lane: red and blue in `rb` (0x00RR00BB), alpha and green in `ag`
// (0x00AA00GG). The vector forms of pixel_ops.h below work on each half
// apart, with the same arithmetic as on one channel: every intermediate
// stays below 2^16, so no carry crosses the halves.
struct Pairs {
  U32 rb, ag;
};
Pairs split_pairs(U32 c) { return {c & 0x00FF00FFu, (c >> 8) & 0x00FF00FFu}; }
// Two channel bytes of a 32-bit colour as a pair.
constexpr uint32_t pair_bytes(uint32_t colour, int high_shift, int low_shift) {
  return ((colour >> high_shift) & 255) << 16 | ((colour >> low_shift) & 255);
}

typedef uint16_t U16x16 __attribute__((vector_size(32)));
typedef int16_t I16x16 __attribute__((vector_size(32)));
U16x16 halves(U32 v) { return reinterpret_cast<U16x16>(v); }
I16x16 signed_halves(U32 v) { return reinterpret_cast<I16x16>(v); }
template <class V>
U32 lanes(V v) {
  return reinterpret_cast<U32>(v);
}
// A weight for both halves of a lane.
U32 both_halves(U32 w) { return w | (w << 16); }

// Products of halves, each fitting 16 bits, as every colour product here
// does (bytes times bytes or weights up to 256): a 16-bit multiply costs far
// less than a 32-bit one.
U32 mul16(U32 a, U32 b) { return lanes(halves(a) * halves(b)); }

U32 div255_halves(U32 x) {
  const U16x16 h = halves(x) + 128;
  return lanes((h + (h >> 8)) >> 8);
}
U32 mul255_halves(U32 a, U32 b) { return div255_halves(mul16(a, b)); }
// (a * f + b * nf) / 255 for bytes with f + nf = 255: each sum is at most 255 * 255.
U32 mix255_halves(U32 a, U32 f, U32 b, U32 nf) { return div255_halves(mul16(a, f) + mul16(b, nf)); }
U32 min255_halves(U32 x) {
  const U16x16 h = halves(x), top = U16x16{} + 255;
  return lanes(h < top ? h : top);
}

// The high 16 bits of each signed 16-bit product.
I16x16 mulhi16(I16x16 a, I16x16 b) {
#if defined(__AVX2__)
  __m256i x, y;
  std::memcpy(&x, &a, sizeof x);
  std::memcpy(&y, &b, sizeof y);
  x = _mm256_mulhi_epi16(x, y);
#else
  __m128i x[2], y[2];
  std::memcpy(x, &a, sizeof x);
  std::memcpy(y, &b, sizeof y);
  x[0] = _mm_mulhi_epi16(x[0], y[0]);
  x[1] = _mm_mulhi_epi16(x[1], y[1]);
#endif
  std::memcpy(&a, &x, sizeof a);
  return a;
}

// A weight f of 0..255 in the form lerp_halves takes.
I16x16 lerp_weight(U32 f) { return signed_halves(both_halves(f) << 7); }

// lerp_argb on each half: its (a (256 - f) + b f) >> 8 is
// a + ((b - a) f >> 8), 256 a being a multiple of 256. The doubled
// difference (at most 510 in size) times f << 7 (at most 32640) is
// 256 (b - a) f, whose high 16 bits are (b - a) f >> 8 exactly.
U32 lerp_halves(U32 a, U32 b, I16x16 w) {
  const I16x16 d = signed_halves(b) - signed_halves(a);
  return lanes(signed_halves(a) + mulhi16(d + d, w));
}
Pairs lerp_pairs(const Pairs& a, const Pairs& b, I16x16 w) {
  return {lerp_halves(a.rb, b.rb, w), lerp_halves(a.ag, b.ag, w)};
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

Pairs sample_bilinear_v(const LevelV& l, U32 u, U32 v) {
  const U32 uu = u - 0x8000u, vv = v - 0x8000u;
  const U32 x0 = (uu >> 16) & l.umask, x1 = (x0 + 1) & l.umask;
  const U32 y0 = ((vv >> 16) & l.vmask) << l.shift, y1 = (((vv >> 16) + 1) & l.vmask) << l.shift;
  const U32 fu = (uu >> 8) & 255u, fv = (vv >> 8) & 255u;
  U32 t00, t01, t10, t11;
#if defined(__AVX2__)
  // Unless a lane's left texel ends its texture row (its right one then
  // wraps to the row's start), the two lie side by side in memory.
  const __m256i wraps = as_m256i(x0 == l.umask);
  if (_mm256_testz_si256(wraps, wraps)) {
    gather_pairs(l.texels, y0 | x0, &t00, &t01);
    gather_pairs(l.texels, y1 | x0, &t10, &t11);
  } else
#endif
  {
    t00 = gather(l.texels, y0 | x0), t01 = gather(l.texels, y0 | x1);
    t10 = gather(l.texels, y1 | x0), t11 = gather(l.texels, y1 | x1);
  }
  const I16x16 wu = lerp_weight(fu);
  const Pairs top = lerp_pairs(split_pairs(t00), split_pairs(t01), wu);
  const Pairs bottom = lerp_pairs(split_pairs(t10), split_pairs(t11), wu);
  return lerp_pairs(top, bottom, lerp_weight(fv));
}

template <int kSampler>
Pairs sample_v(const LevelV& l0, const LevelV& l1, uint32_t frac, U32 u, U32 v) {
  if constexpr (kSampler == 1) return split_pairs(sample_nearest_v(l0, u, v));
  if constexpr (kSampler == 2) return sample_bilinear_v(l0, u, v);
  if constexpr (kSampler == 3)
    return lerp_pairs(split_pairs(sample_nearest_v(l0, u, v)), split_pairs(sample_nearest_v(l1, u >> 1, v >> 1)),
                      lerp_weight(splat(frac)));
  if constexpr (kSampler == 4)
    return lerp_pairs(sample_bilinear_v(l0, u, v), sample_bilinear_v(l1, u >> 1, v >> 1), lerp_weight(splat(frac)));
  return Pairs{};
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
  // The byte in the high half of a pair: the 16.16 value with its fraction cleared.
  U32 high_byte() const { return __builtin_convertvector(now, U32) & 0xFFFF0000u; }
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

// Translucency: the pairs' colour over `dst` (0x00RRGGBB lanes) by their
// alpha. Only the green of `ag` is meaningful afterwards.
void blend_pairs(U32* rb, U32* ag, U32 dst) {
  const U32 alpha = *ag >> 16;
  const U32 w = both_halves(alpha), nw = both_halves(255 - alpha);
  *rb = mix255_halves(*rb, w, dst & 0x00FF00FFu, nw);
  *ag = mix255_halves(*ag, w, (dst >> 8) & 0x00FF00FFu, nw);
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
  U32 flat_rb{}, flat_ag{}, flat_srb{}, flat_sg{};
  if constexpr (kColour == kFlatColour) {
    flat_rb = splat(pair_bytes(c.flat_colour, 16, 0));
    flat_ag = splat(pair_bytes(c.flat_colour, 24, 8));
    flat_srb = splat(pair_bytes(c.flat_specular, 16, 0));
    flat_sg = splat((c.flat_specular >> 8) & 255);
  } else {
    r = channel(ramps, kR - kR), g = channel(ramps, kG - kR), b = channel(ramps, kB - kR);
    a = channel(ramps, kA - kR);
    if constexpr (kColour == kGouraudSpecular) {
      sr = channel(ramps, kSR - kR), sg = channel(ramps, kSG - kR), sb = channel(ramps, kSB - kR);
    }
  }
  U32 fog_rb{}, fog_g{};
  if constexpr (kFogged) {
    fog = channel(ramps, kFog - kR);
    fog_rb = splat(pair_bytes(c.fog_colour, 16, 0)), fog_g = splat((c.fog_colour >> 8) & 255);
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

      U32 rb, ag;
      if constexpr (kColour == kFlatColour) {
        rb = flat_rb, ag = flat_ag;
      } else {
        rb = r.high_byte() | b.byte(), ag = a.high_byte() | g.byte();
      }
      if constexpr (kSampler != 0) {
        const Pairs t = sample_v<kSampler>(walk.l0, walk.l1, walk.frac, walk.u, walk.v);
        walk.advance(m);
        if constexpr (kKey) live &= static_cast<I32>((t.ag >> 16) >= 128u);
        rb = mul255_halves(rb, t.rb);
        ag = mul255_halves(ag, t.ag);
      }
      // Alpha gains nothing from specular light.
      if constexpr (kColour == kFlatColour) {
        rb = min255_halves(rb + flat_srb), ag = min255_halves(ag + flat_sg);
      } else if constexpr (kColour == kGouraudSpecular) {
        rb = min255_halves(rb + (sr.high_byte() | sb.byte())), ag = min255_halves(ag + sg.byte());
      }
      if constexpr (kFogged) {
        const U32 f = fog.byte(), nf = 255 - f;
        rb = mix255_halves(rb, both_halves(f), fog_rb, both_halves(nf));
        // Alpha is not fogged: weighed 255 against nothing it stays as it is.
        ag = mix255_halves(ag, f | 0x00FF0000u, fog_g, nf);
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
          blend_pairs(&rb, &ag, dst);
        }
        const U32 rgb = rb | ((ag & 255u) << 8);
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
        if constexpr (kBlend) blend_pairs(&rb, &ag, prior);
        store_live(out + x, m, live, rb | ((ag & 255u) << 8), prior, colour_whole);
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
