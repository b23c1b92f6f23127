/*
 * Tests how decimal text becomes a 32-bit count of thousandths, how such counts scale into
 * position, angle, velocity and spin units, and how literals ending in a two-letter unit suffix
 * are read; the case tables cover truncation toward zero and 32-bit wraparound.
 */
#include <gtest/gtest.h>

#include <string_view>

#include "fixed/units.h"

namespace vexor {
namespace {

TEST(UnitsTest, ReadsThousandths) {
  struct Case {
    std::string_view text;
    int32_t thousandths;
    size_t used;
  };
  // Digits past the third decimal are dropped, not rounded, so 1.9999 gives 1999. The used count
  // includes leading spaces and the sign, and text with no digits gives 0 with nothing used.
  const Case cases[] = {
      {"1.5", 1500, 3},      {"2", 2000, 1},         {"0.001", 1, 5},
      {"1.2345", 1234, 6},   {"1.9999", 1999, 6},    {"-1.5", -1500, 4},
      {"-0.25", -250, 5},    {"-0.0009", 0, 7},      {".5", 500, 2},
      {"7.", 7000, 2},       {"  3", 3000, 3},       {"+4.2", 4200, 4},
      {"12mt", 12000, 2},    {"", 0, 0},             {"-", 0, 0},
      {"abc", 0, 0},         {"2147483", 2147483000, 7},
      {"-2147483.648", INT32_MIN, 12},
      {"4294967.297", 1, 11},  // wraps as 32-bit arithmetic does
  };
  for (const Case& c : cases) {
    // Seeded with 99 so that a call which never writes used fails the check.
    size_t used = 99;
    EXPECT_EQ(read_thousandths(c.text, &used), c.thousandths) << c.text;
    EXPECT_EQ(used, c.used) << c.text;
  }
}

TEST(UnitsTest, ConvertsThousandths) {
  struct Case {
    int32_t t;
    int32_t position, angle, velocity, spin;
  };
  // Traced for 1500 thousandths: 1500·512 = 768000 position, 1500·512/1000 = 768 angle and
  // 1500·17067/1000 = 25600 velocity. The spin column fits t·1024/10000, so 1500 gives 153. Each
  // is truncated toward zero.
  const Case cases[] = {
      {1000, 512000, 512, 17067, 102},
      {1500, 768000, 768, 25600, 153},
      {90000, 46080000, 46080, 1536030, 9216},
      {360000, 184320000, 184320, 6144120, 36864},
      {1, 512, 0, 17, 0},
      {-1, -512, 0, -17, 0},            // truncation toward zero
      {-1500, -768000, -768, -25600, -153},
      {-10, -5120, -5, -170, -1},
      // The products need 64 bits: 2000000 * 17067 overflows 32.
      {2000000, 1024000000, 1024000, 34134000, 204800},
      {4194304, INT32_MIN, 2147483, 71584186, 429496},  // << 9 wraps
  };
  for (const Case& c : cases) {
    EXPECT_EQ(position_from_thousandths(c.t), c.position) << c.t;
    EXPECT_EQ(angle_from_thousandths(c.t), c.angle) << c.t;
    EXPECT_EQ(velocity_from_thousandths(c.t), c.velocity) << c.t;
    EXPECT_EQ(spin_from_thousandths(c.t), c.spin) << c.t;
  }
}

TEST(UnitsTest, ReadsUnitLiterals) {
  struct Case {
    std::string_view literal;
    bool has_unit;
    int32_t value;
  };
  // The suffix picks the conversion: mt for position, dg for angle, ms for velocity and rm for
  // spin. A known suffix with no number still counts as a unit with value 0, and an unknown suffix
  // is refused.
  const Case cases[] = {
      {"1mt", true, 512000},     {"1.5mt", true, 768000}, {"90dg", true, 46080},
      {"-90dg", true, -46080},   {"1ms", true, 17067},    {"0.5ms", true, 8533},
      {"10rm", true, 1024},      {"1rm", true, 102},      {"45.0001dg", true, 23040},
      {"15", false, 0},          {"mt", true, 0},         {"2m", false, 0},
  };
  for (const Case& c : cases) {
    int32_t value = 0;
    EXPECT_EQ(read_unit_literal(c.literal, &value), c.has_unit) << c.literal;
    EXPECT_EQ(value, c.value) << c.literal;
  }
}

}  // namespace
}  // namespace vexor
