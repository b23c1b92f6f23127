// The mip level logarithm's bit shortcut against the frexp form it stands
// in for: the same number for every class of float.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "platform/raster/mip_log2.h"

namespace vexor {
namespace {

using raster::detail::log2_fixed8;

int log2_fixed8_reference(float x) {
  if (!(x > 0.0f)) return -(1 << 20);
  int e = 0;
  const float m = std::frexp(x, &e);
  return (e - 1) * 256 + static_cast<int>((m * 2.0f - 1.0f) * 256.0f);
}

float from_bits(uint32_t b) {
  float x;
  std::memcpy(&x, &b, sizeof x);
  return x;
}

TEST(RasterMipLog2, MatchesFrexpForm) {
  // Positive finite floats in steps that visit every exponent and many
  // mantissas, subnormals included.
  for (uint64_t bits = 1; bits <= 0x7F7FFFFFu; bits += 4093) {
    const float x = from_bits(static_cast<uint32_t>(bits));
    ASSERT_EQ(log2_fixed8(x), log2_fixed8_reference(x)) << std::hexfloat << x;
  }
  // Every exponent with the mantissas at the edges of the eight bits kept.
  for (uint32_t exponent = 0; exponent < 255; ++exponent) {
    for (uint32_t mantissa : {0u, 1u, 0x7FFFu, 0x8000u, 0x7FFFFFu}) {
      const float x = from_bits(exponent << 23 | mantissa);
      if (!(x > 0.0f)) continue;
      ASSERT_EQ(log2_fixed8(x), log2_fixed8_reference(x)) << std::hexfloat << x;
    }
  }
  for (float x : {0.0f, -0.0f, -1.0f, -std::numeric_limits<float>::denorm_min(),
                  std::numeric_limits<float>::quiet_NaN()})
    EXPECT_EQ(log2_fixed8(x), -(1 << 20)) << x;
  // A footprint that overflowed to infinity takes the smallest level; the
  // frexp form would convert infinity to int.
  EXPECT_EQ(log2_fixed8(std::numeric_limits<float>::infinity()), 1 << 20);
  EXPECT_GT(log2_fixed8(std::numeric_limits<float>::infinity()), log2_fixed8(std::numeric_limits<float>::max()));
}

}  // namespace
}  // namespace vexor
