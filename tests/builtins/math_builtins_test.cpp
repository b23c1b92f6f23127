#include <gtest/gtest.h>

#include <cstdint>

#include "builtins/math_builtins.h"
#include "fixed/trig.h"
#include "fixed/kit_tables.h"

namespace vexor {
namespace {

int32_t call(BuiltinHandler h, int32_t a1, int32_t a2 = 0) { return h(a1, a2, 0, 0, 0, 0); }

TEST(MathBuiltinsTest, FloatingPointTrigonometry) {
  const struct {
    int32_t angle, sine, cosine, tangent;
  } cases[] = {
      {0, 0, 512, 0},
      {15360, 256, 443, 296},          // 30 degrees
      {-15360, -256, 443, -296},       // wrapped first
      {23040, 362, 362, 512},
      {92160, 0, -512, 0},
      // 29335 units per radian puts a quarter turn just past 90 degrees.
      {46080, 512, 0, -21775200},
      {46079, 512, 0, 48411565},
      {46080 + 184320 * 3, 512, 0, -21775200},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(call(builtin_sin_512, c.angle), c.sine) << c.angle;
    EXPECT_EQ(call(builtin_cos_512, c.angle), c.cosine) << c.angle;
    EXPECT_EQ(call(builtin_tan_512, c.angle), c.tangent) << c.angle;
  }
}

TEST(MathBuiltinsTest, ArcTangentAndSquareRoot) {
  const struct {
    int32_t value, atan;
  } atans[] = {{0, 0}, {512, 23040}, {-512, -23040}, {887, 30722}, {1000000, 46064}, {INT32_MIN, -46079}};
  for (const auto& c : atans) EXPECT_EQ(call(builtin_atan_512, c.value), c.atan) << c.value;

  const struct {
    int32_t value, root;
  } roots[] = {{0, 0}, {2, 724}, {4, 1024}, {INT32_MAX, 23726566}, {-1, INT32_MIN}, {INT32_MIN, INT32_MIN}};
  for (const auto& c : roots) EXPECT_EQ(call(builtin_sqrt_512, c.value), c.root) << c.value;
}

TEST(MathBuiltinsTest, Factor512) {
  const struct {
    int32_t a, b, out;
  } cases[] = {
      {-1, 1, 0},          // -1 >> 9 is -1, given as 0
      {-512, 1, 0},
      {-1024, 1, -2},
      {-513, 1, -2},       // arithmetic shift rounds down
      {1024, 1, 2},
      {512, 512, 512},
      {65536, 65536, 0},   // the product keeps its low 32 bits
      {65536, 32768, -4194304},
  };
  for (const auto& c : cases) EXPECT_EQ(call(builtin_factor_512, c.a, c.b), c.out) << c.a << "*" << c.b;
}

using AngleBuiltinTest = testing_support::KitTablesTest;

// The built-in forms its ratio at 512 against a table of tangents times 1024,
// so it reads (x, z) as the primitive reads (2x, z).
TEST_F(AngleBuiltinTest, UsesRatioScale512) {
  uint32_t s = 99;
  for (int n = 0; n < 20000; ++n) {
    s = s * 1664525u + 1013904223u;
    int32_t x = static_cast<int32_t>(s >> 16) - 32768;
    int32_t z = static_cast<int32_t>(s & 0xFFFF) - 32768;
    ASSERT_EQ(call(builtin_angle, x, z), direction_angle(2 * x, z, 10)) << x << "," << z;
  }
}

}  // namespace
}  // namespace vexor
