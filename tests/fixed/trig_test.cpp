#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "builtins/math_builtins.h"
#include "fixed/trig.h"
#include "fixed/units.h"
#include "core/arena.h"
#include "kit_tables.h"

namespace vexor {
namespace {

using TrigTest = testing_support::KitTablesTest;

constexpr double kPi = 3.14159265358979323846;

// Fixed-seed generator for the property tests.
struct TestRandom {
  uint64_t s = 0x9E3779B97F4A7C15ull;
  uint32_t next() {
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    return static_cast<uint32_t>(s >> 16);
  }
  int32_t between(int32_t lo, int32_t hi) {  // inclusive
    return static_cast<int32_t>(lo + static_cast<int64_t>(next() % (static_cast<uint64_t>(hi) - lo + 1)));
  }
};

// Distance between two angles around the turn, in angle units.
double angle_gap(double a, double b) {
  double d = std::fmod(a - b, 184320.0);
  if (d < 0) d += 184320.0;
  return std::min(d, 184320.0 - d);
}

TEST(WrapAngleTest, ReducesIntoOneTurn) {
  const struct {
    int32_t in, out;
  } cases[] = {
      {0, 0},          {184319, 184319}, {184320, 0},      {-1, 184319},   {200000, 15680},
      {-184320, 0},    {-184321, 184319}, {368640 + 5, 5}, {INT32_MAX, 2147483647 % 184320},
      {INT32_MIN, 184320 - 2147483648LL % 184320},
  };
  for (const auto& c : cases) EXPECT_EQ(wrap_angle(c.in), c.out) << c.in;
}

TEST_F(TrigTest, SineAndCosineAtStepResolution) {
  const struct {
    int32_t angle, sine, cosine;
  } cases[] = {
      {0, 0, 32768},           {63, 0, 32768},          // same step
      {46080, 32768, 0},       {92160, 0, -32768},      {138240, -32768, 0},
      {-46080, -32768, 0},     {184320 + 46080, 32768, 0},
      {23040, 23170, 23170},   // 45 degrees
  };
  for (const auto& c : cases) {
    EXPECT_EQ(table_sine(c.angle), c.sine) << c.angle;
    EXPECT_EQ(table_cosine(c.angle), c.cosine) << c.angle;
  }
}

TEST(TableProductTest, ShiftsA64BitProductArithmetically) {
  const struct {
    int32_t v, entry, out;
  } cases[] = {
      {1000, 32768, 1000},
      {-1000, 32768, -1000},
      {1, -1, -1},                       // arithmetic shift rounds down
      {INT32_MAX, 32768, INT32_MAX},     // no 32-bit overflow in the product
      {INT32_MIN, -32768, INT32_MIN},    // 2^31 keeps its low 32 bits
      {512000, 16384, 256000},
  };
  for (const auto& c : cases) EXPECT_EQ(table_product(c.v, c.entry), c.out) << c.v << " " << c.entry;
}

TEST_F(TrigTest, RotationFollowsTheHeadingConvention) {
  // Heading h turns the forward vector (0, L) to face (-sin h, cos h).
  const struct {
    int32_t heading, x, z;
  } cases[] = {
      {0, 0, 512000}, {46080, -512000, 0}, {92160, 0, -512000}, {-46080, 512000, 0}, {63, 0, 512000},
  };
  for (const auto& c : cases) {
    int32_t x = 0, z = 512000;
    rotate_pair(x, z, c.heading);
    EXPECT_EQ(x, c.x) << c.heading;
    EXPECT_EQ(z, c.z) << c.heading;
  }
  // Each product is shifted on its own: (c·p >> 15) − (s·q >> 15).
  int32_t p = 3, q = 3;
  rotate_pair(p, q, 23040);  // 45 degrees: s = c = 23170
  EXPECT_EQ(p, 0);
  EXPECT_EQ(q, 4);
}

TEST_F(TrigTest, DegreeResolutionReadsTheByteTable) {
  const struct {
    int32_t angle, neg_sine, cosine;
  } cases[] = {
      {0, 0, 127}, {511, 0, 127}, {46080, -127, 0}, {92160, 0, -127}, {138240, 127, 0}, {-46080, 127, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(degree_sine_negated(c.angle), c.neg_sine) << c.angle;
    EXPECT_EQ(degree_cosine(c.angle), c.cosine) << c.angle;
  }
}

TEST_F(TrigTest, AtanStepsSearchesTheTable) {
  const int32_t* t = arena().atan_table;
  EXPECT_EQ(atan_steps(0), 0);
  EXPECT_EQ(atan_steps(1024), 360);  // 45 degrees
  for (int i : {1, 100, 359, 500, 717, 718}) {
    EXPECT_EQ(atan_steps(t[i]), i) << i;
    EXPECT_EQ(atan_steps(t[i] + 1), i) << i;
    EXPECT_EQ(atan_steps(t[i] - 1), i - 1) << i;
  }
  // The search never reaches the last entry.
  EXPECT_EQ(atan_steps(t[719]), 718);
  EXPECT_EQ(atan_steps(511999), 718);
}

TEST_F(TrigTest, AngleBuiltinEdgeCases) {
  const struct {
    int32_t x, z, angle;
  } cases[] = {
      {0, 5, 0},      {0, -5, 92160},  {5, 0, -46080},  {-5, 0, 46080},
      {0, 0, 0},      {5, 5, -32512},  // ratio 512 is tan 26.6 degrees at the table's scale
      // Ratios of 512000 and more are a right angle: 1000 << 9 = 512000.
      {1, 1000, 0},   {-1, 1000, 0},   {1, -1000, 92160}, {-1, -1000, 92160},
      {1, 999, -128},  // 511488 is searched, and the search stops at step 718
      // z << 9 reaching the most negative value, over 1 and -1.
      {1, -(1 << 22), 92160}, {-1, -(1 << 22), 92160},
      {INT32_MAX, INT32_MIN, 138240},  // the shift wraps z to 0, its sign still counts
  };
  for (const auto& c : cases) EXPECT_EQ(builtin_angle(c.x, c.z, 0, 0, 0, 0), c.angle) << c.x << "," << c.z;
  // {5, 5} above: the ratio 512 is the tangent 0.5 at scale 1024.
  EXPECT_EQ(builtin_angle(5, 5, 0, 0, 0, 0), direction_angle(10, 5, 10));
}

// The search takes the table step below the true angle (up to one step off),
// and the ratio is truncated to 1/1024 and the table rounded, which near the
// x axis adds up to a fifth of a step more: 80 angle units in all.
constexpr double kHeadingTolerance = 80;

TEST_F(TrigTest, DirectionAngleMatchesAtan2WithinOneStep) {
  TestRandom rng;
  for (int n = 0; n < 200000; ++n) {
    // Small vectors stress the ratio's truncation, large ones the table.
    int32_t range = (n & 1) ? 1 << 20 : 300;
    int32_t x = rng.between(-range, range);
    int32_t z = rng.between(-range, range);
    if (x == 0 && z == 0) continue;
    int32_t h = direction_angle(x, z, 10);
    ASSERT_GE(h, -46080);
    ASSERT_LE(h, 138240);
    // Heading h faces (-sin h, cos h).
    double expected = std::atan2(-static_cast<double>(x), static_cast<double>(z)) * 184320.0 / (2 * kPi);
    ASSERT_LE(angle_gap(h, expected), kHeadingTolerance) << x << "," << z;
  }
}

TEST_F(TrigTest, AxisAngleTurnsTheVectorOntoPlusX) {
  const struct {
    int32_t x, z, angle;
  } axes[] = {{7, 0, 0}, {0, 7, 46080}, {-7, 0, 92160}, {0, -7, 138240}};
  for (const auto& c : axes) EXPECT_EQ(axis_angle(c.x, c.z), c.angle) << c.x << "," << c.z;

  TestRandom rng;
  for (int n = 0; n < 20000; ++n) {
    int32_t x = rng.between(-100000, 100000);
    int32_t z = rng.between(-100000, 100000);
    double length = std::hypot(x, z);
    if (length < 1000) continue;
    int32_t a = axis_angle(x, z);
    ASSERT_GE(a, 0);
    ASSERT_LE(a, 184320);
    int32_t p = x, q = z;
    rotate_pair(p, q, -a);
    // As close to the axis as the heading is to the true angle, and the
    // length kept.
    EXPECT_GT(p, 0);
    EXPECT_LE(std::abs(q), length * std::sin(kHeadingTolerance * 2 * kPi / 184320) + 2) << x << "," << z;
    EXPECT_NEAR(p, length, length * 1e-3 + 2) << x << "," << z;
  }
}

}  // namespace
}  // namespace vexor
