#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "fixed/isqrt.h"

namespace vexor {
namespace {

TEST(IsqrtTest, KnownValues) {
  const struct {
    uint32_t x;
    int32_t root;
  } cases[] = {
      {0, 0},        {1, 1},          {3, 1},             {4, 2},  // x < 4: entry x << 6, >> 7
      {255, 15},     {256, 16},       {65536, 256},       {16384, 128},
      {1u << 30, 32768},  {0xFFFFFFFFu, 65280},  // top range: entry 255 << 8
  };
  for (const auto& c : cases) EXPECT_EQ(isqrt(c.x), c.root) << c.x;
}

// Above 2^14 the table entry is only scaled up, so the root stays within 1%.
// Below, the final right shift drops up to one unit on top of the table's own
// rounding.
TEST(IsqrtTest, StaysCloseToTheTrueRoot) {
  for (uint32_t x = 0; x < (1u << 14); ++x) {
    double root = std::sqrt(static_cast<double>(x));
    ASSERT_LE(std::fabs(isqrt(x) - root), 1.25) << x;
  }
  uint32_t s = 12345;
  for (int n = 0; n < 300000; ++n) {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    uint32_t x = (n < 100000) ? (1u << 14) + (s & 0x3FFFF) : (s | (1u << 14));
    double root = std::sqrt(static_cast<double>(x));
    ASSERT_LE(std::fabs(isqrt(x) - root), 0.01 * root) << x;
  }
}

}  // namespace
}  // namespace vexor
