// The logarithm the per-block mip level choice is made from.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

namespace vexor::raster::detail {

// 256 * log2(x), with log2 of the mantissa taken as linear between powers
// of two; any x <= 0 or NaN gives a value below every level, and infinity
// one above every level (a texel footprint that overflowed). For a normal
// float the exponent is the whole part and the mantissa's top eight bits the
// linear part, so its bits shifted down are the answer without a library
// call; the others go through frexp, which is exact, so this is the same
// everywhere.
inline int log2_fixed8(float x) {
  if (!(x > 0.0f)) return -(1 << 20);
  uint32_t bits = 0;
  std::memcpy(&bits, &x, sizeof bits);
  const uint32_t exponent = bits >> 23;
  if (exponent == 255) return 1 << 20;
  if (exponent != 0) return static_cast<int>(bits >> 15) - 127 * 256;
  int e = 0;
  const float m = std::frexp(x, &e);  // x = m * 2^e, m in [0.5, 1)
  return (e - 1) * 256 + static_cast<int>((m * 2.0f - 1.0f) * 256.0f);
}

}  // namespace vexor::raster::detail
