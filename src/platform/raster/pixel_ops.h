// Integer colour arithmetic shared by the span loops. All exact and
// branch-free so that every machine gives the same bytes.
#pragma once

#include <cstdint>

namespace vexor::raster::detail {

// x / 255 rounded to nearest, for 0 <= x <= 255 * 255 * 2.
inline uint32_t div255(uint32_t x) {
  x += 128;
  return (x + (x >> 8)) >> 8;
}

inline uint32_t mul255(uint32_t a, uint32_t b) { return div255(a * b); }

// a + (b - a) * f / 256 on all four 8-bit channels at once, f in 0..255.
inline uint32_t lerp_argb(uint32_t a, uint32_t b, uint32_t f) {
  const uint32_t g = 256 - f;
  const uint32_t rb = (((a & 0x00FF00FFu) * g + (b & 0x00FF00FFu) * f) >> 8) & 0x00FF00FFu;
  const uint32_t ag = (((a >> 8) & 0x00FF00FFu) * g + ((b >> 8) & 0x00FF00FFu) * f) & 0xFF00FF00u;
  return rb | ag;
}

inline int32_t clamp_byte_fixed(float v) {
  // 0..255 as 16.16 fixed point; NaN becomes 0.
  if (!(v > 0.0f)) return 0;
  if (v > 255.0f) v = 255.0f;
  return static_cast<int32_t>(v * 65536.0f);
}

// Float to 64-bit integer with the range kept far from overflow.
inline int64_t to_int64_clamped(float v) {
  constexpr float kLimit = 1.0e15f;
  if (!(v > -kLimit)) return -static_cast<int64_t>(kLimit);
  if (v > kLimit) return static_cast<int64_t>(kLimit);
  return static_cast<int64_t>(v);
}

}  // namespace vexor::raster::detail
