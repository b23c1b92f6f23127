// The span loop, written once and specialised per combination of render
// states. Every state is a template parameter, so the pixel loop holds no
// branch on a state that cannot change inside a triangle. Included only by
// the two span table files (one per surface format).
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

#include "platform/display/surface.h"
#include "platform/raster/pixel_ops.h"
#include "platform/raster/raster_internal.h"
#include "platform/raster/texture_sampling.h"

namespace vexor::raster::detail {

// A channel stepped in 16.16 across a span from values clamped to 0..255 at
// both ends, so every pixel between stays in range.
struct Ramp {
  // Both fields are 16.16 fixed point. now() keeps only the integer part, so a value that starts
  // from a byte reads back as a byte.
  int32_t value = 0, step = 0;
  uint32_t now() const { return static_cast<uint32_t>(value >> 16); }
  void advance() { value += step; }
};

inline Ramp make_ramp(const Planes& p, int attr, float fxa, float fxb, float fy, int n) {
  const int32_t a = clamp_byte_fixed(p.at(attr, fxa, fy));
  if (n <= 1) return {a, 0};
  const int32_t b = clamp_byte_fixed(p.at(attr, fxb, fy));
  return {a, (b - a) / (n - 1)};
}

// Stage numbering shared with select_span.
enum ColourStage { kFlatColour = 0, kGouraudColour = 1, kGouraudSpecular = 2 };

// Draws pixels x0 to x1 - 1 of row y. It returns the number of pixels stored, so pixels that fail
// the depth test or are keyed out are not counted. kDepth holds the test in bit 0 and the write in
// bit 1. kTexture 0 means no texture, 1 to 4 pick a sampler, and 5 to 8 pick the same samplers
// with a colour key.
template <bool k565, int kDepth, int kColour, int kTexture, bool kBlend, bool kFogged>
uint32_t draw_span(const SpanContext& c, const Planes& p, int y, int x0, int x1) {
  constexpr bool kTest = (kDepth & 1) != 0, kWrite = (kDepth & 2) != 0;
  constexpr bool kKey = kTexture >= 5;
  constexpr int kSampler = kTexture >= 5 ? kTexture - 4 : kTexture;
  using Pixel = std::conditional_t<k565, uint16_t, uint32_t>;

  const int n = x1 - x0;
  const float fy = static_cast<float>(y) + 0.5f;
  // These are the centres of the first and last pixels, so the ramps hit the plane values exactly
  // at both ends.
  const float fxa = static_cast<float>(x0) + 0.5f, fxb = static_cast<float>(x1 - 1) + 0.5f;
  Pixel* out = reinterpret_cast<Pixel*>(c.colour + static_cast<ptrdiff_t>(y) * c.colour_pitch);
  float* zrow = nullptr;
  float z = 0, dz = 0;
  if constexpr (kTest || kWrite) {
    zrow = c.depth + static_cast<ptrdiff_t>(y) * c.depth_pitch;
    z = p.at(kZ, fxa, fy);
    dz = p.dx[kZ];
  }

  // Ramps for states that are switched off stay at zero and are never read.
  Ramp r, g, b, a, sr, sg, sb, fog;
  uint32_t flat_r = 0, flat_g = 0, flat_b = 0, flat_a = 0, flat_sr = 0, flat_sg = 0, flat_sb = 0;
  if constexpr (kColour == kFlatColour) {
    flat_a = c.flat_colour >> 24;
    flat_r = (c.flat_colour >> 16) & 255;
    flat_g = (c.flat_colour >> 8) & 255;
    flat_b = c.flat_colour & 255;
    flat_sr = (c.flat_specular >> 16) & 255;
    flat_sg = (c.flat_specular >> 8) & 255;
    flat_sb = c.flat_specular & 255;
  } else {
    r = make_ramp(p, kR, fxa, fxb, fy, n);
    g = make_ramp(p, kG, fxa, fxb, fy, n);
    b = make_ramp(p, kB, fxa, fxb, fy, n);
    a = make_ramp(p, kA, fxa, fxb, fy, n);
    if constexpr (kColour == kGouraudSpecular) {
      sr = make_ramp(p, kSR, fxa, fxb, fy, n);
      sg = make_ramp(p, kSG, fxa, fxb, fy, n);
      sb = make_ramp(p, kSB, fxa, fxb, fy, n);
    }
  }
  if constexpr (kFogged) fog = make_ramp(p, kFog, fxa, fxb, fy, n);
  const uint32_t fog_r = (c.fog_colour >> 16) & 255, fog_g = (c.fog_colour >> 8) & 255, fog_b = c.fog_colour & 255;

  // Without a texture the whole span is one block. With one, block_length picks a block length
  // over which linear stepping of u and v stays close to the perspective-correct values. It may
  // also fill row_start with the first end already divided.
  int block = n;
  RowStart row_start;
  if constexpr (kSampler != 0) block = block_length(c, p, fxa, fxb, fy, n, &row_start);

  uint32_t written = 0;
  int x = x0;
  while (x < x1) {
    const int end = std::min(x1, x + block);
    TexBlock tb;
    int64_t u = 0, v = 0;
    if constexpr (kSampler != 0) {
      // Each block recomputes u and v at its own ends. Only the first block of the row reuses the
      // values block_length already worked out.
      start_block(&tb, c, p, x, end, fy, x == x0 ? &row_start : nullptr);
      u = tb.u;
      v = tb.v;
    }
    for (; x < end; ++x) {
      // The break statements jump to the stepping below, so a skipped pixel still advances every
      // ramp, z and u, v.
      do {
        if constexpr (kTest) {
          // Written as a negated <= so that a NaN on either side fails the test.
          if (!(z <= zrow[x])) break;
        }
        uint32_t cr, cg, cb, ca;
        if constexpr (kColour == kFlatColour) {
          cr = flat_r, cg = flat_g, cb = flat_b, ca = flat_a;
        } else {
          cr = r.now(), cg = g.now(), cb = b.now(), ca = a.now();
        }
        if constexpr (kSampler != 0) {
          const uint32_t t = sample<kSampler>(tb, u, v);
          if constexpr (kKey) {
            // Texels with alpha below 128 are dropped entirely: neither colour nor depth is
            // written.
            if ((t >> 24) < 128) break;
          }
          cr = mul255(cr, (t >> 16) & 255);
          cg = mul255(cg, (t >> 8) & 255);
          cb = mul255(cb, t & 255);
          ca = mul255(ca, t >> 24);
        }
        if constexpr (kColour == kFlatColour) {
          // Specular is added after texturing, so the texel does not darken it. The sum saturates
          // at 255.
          cr = std::min(cr + flat_sr, 255u), cg = std::min(cg + flat_sg, 255u), cb = std::min(cb + flat_sb, 255u);
        } else if constexpr (kColour == kGouraudSpecular) {
          cr = std::min(cr + sr.now(), 255u), cg = std::min(cg + sg.now(), 255u), cb = std::min(cb + sb.now(), 255u);
        }
        if constexpr (kFogged) {
          // f is the share of the pixel's own colour that survives. For example, f = 255 keeps the
          // colour unchanged and f = 0 gives the fog colour.
          const uint32_t f = fog.now(), nf = 255 - f;
          cr = div255(cr * f + fog_r * nf);
          cg = div255(cg * f + fog_g * nf);
          cb = div255(cb * f + fog_b * nf);
        }
        if constexpr (kBlend) {
          uint32_t dst;
          if constexpr (k565) dst = display::unpack_565(out[x]);
          else dst = out[x];
          const uint32_t na = 255 - ca;
          cr = div255(cr * ca + ((dst >> 16) & 255) * na);
          cg = div255(cg * ca + ((dst >> 8) & 255) * na);
          cb = div255(cb * ca + (dst & 255) * na);
        }
        // Alpha is not stored, so the top byte of an 8888 pixel is written as zero.
        const uint32_t rgb = (cr << 16) | (cg << 8) | cb;
        if constexpr (k565) out[x] = display::pack_565(rgb);
        else out[x] = rgb;
        // Depth is written only for pixels that reach this point, which includes blended ones.
        if constexpr (kWrite) zrow[x] = z;
        ++written;
      } while (false);
      if constexpr (kTest || kWrite) z += dz;
      if constexpr (kColour != kFlatColour) r.advance(), g.advance(), b.advance(), a.advance();
      if constexpr (kColour == kGouraudSpecular) sr.advance(), sg.advance(), sb.advance();
      if constexpr (kFogged) fog.advance();
      if constexpr (kSampler != 0) u += tb.du, v += tb.dv;
    }
  }
  return written;
}

// Table index, depth mode fastest: depth (4) x colour (3) x texture (9) x
// blend (2) x fog (2). The surface format picks one of two tables.
inline constexpr int span_index(int depth, int colour, int texture, bool blend, bool fog) {
  // Example: depth 1, colour 1, texture 2, no blend, fog on gives ((((1 * 2 + 0) * 9 + 2) * 3 + 1)
  // * 4) + 1 = 245.
  return (((((fog ? 1 : 0) * 2 + (blend ? 1 : 0)) * kTextureStages + texture) * kColourStages + colour) *
          kDepthModes) + depth;
}

template <bool k565, int kIndex>
constexpr SpanFn span_entry() {
  // This undoes span_index. Index 245 gives depth 1, colour 1 and texture 2, with rest 2, which
  // means fog on and blend off.
  constexpr int depth = kIndex % kDepthModes;
  constexpr int colour = kIndex / kDepthModes % kColourStages;
  constexpr int texture = kIndex / (kDepthModes * kColourStages) % kTextureStages;
  constexpr int rest = kIndex / (kDepthModes * kColourStages * kTextureStages);
  return &span_rows<&draw_span<k565, depth, colour, texture, (rest & 1) != 0, (rest & 2) != 0>>;
}

template <bool k565, int... kIndexes>
constexpr std::array<SpanFn, sizeof...(kIndexes)> make_span_table(std::integer_sequence<int, kIndexes...>) {
  // Entry i is built from index i, so the value span_index returns looks up the loop for the same
  // states.
  return {span_entry<k565, kIndexes>()...};
}

}  // namespace vexor::raster::detail
