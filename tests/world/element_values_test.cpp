#include "world/element_values.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "fixed/random.h"
#include "core/arena.h"
#include "world/element_types.h"
#include "world/line_fields.h"
#include "world/references.h"
#include "world/loader_fixtures.h"

namespace vexor {
namespace {

TEST(ElementValues, LineFieldConversions) {
  struct Row {
    const char* text;
    FieldUnit unit;
    int32_t expected;
  };
  const Row rows[] = {
      {"1.5", FieldUnit::kPosition, 768000},
      {"-0.0005", FieldUnit::kPosition, 0},           // the fourth decimal is ignored
      {"-2.25", FieldUnit::kPosition, -1152000},
      {"5000", FieldUnit::kAngle, 2560000},            // needs the 64-bit product
      {"90", FieldUnit::kAngle, 46080},
      {"-0.001", FieldUnit::kAngle, 0},               // truncates toward zero
      {"0.003", FieldUnit::kAngle, 1},
      {"1", FieldUnit::kVelocity, 17067},
      {"-1", FieldUnit::kVelocity, -17067},
      {"150000", FieldUnit::kVelocity, -1734917296},  // 64-bit product, low 32 bits kept
      {"1", FieldUnit::kSpin, 102},
      {"-1", FieldUnit::kSpin, -102},
      {"2000000", FieldUnit::kSpin, 204800000},
      {"12.9", FieldUnit::kInteger, 12},
      {"-3.7", FieldUnit::kInteger, -3},
      {"-2.5", FieldUnit::kRadius, 2500},
      {"0.75", FieldUnit::kRadius, 750},
      {"1.5", FieldUnit::kThousandths, 1500},
      {"", FieldUnit::kPosition, 0},
      {"320", FieldUnit::kPlain, 320},
      {"7.9", FieldUnit::kPlain, 7},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(convert_field(r.text, r.unit), r.expected) << r.text << " unit " << static_cast<int>(r.unit);
  }
}

TEST(ElementValues, FillConvertsEveryGroupAndDefaultsNothingElse) {
  std::string line = test::element_line(2, "a.pcx");
  set_line_field(&line, 5, "1.5");    // position x
  set_line_field(&line, 13, "90");    // rotation z
  set_line_field(&line, 18, "1");     // velocity y
  set_line_field(&line, 23, "1");     // spin x
  set_line_field(&line, 29, "42.9");  // credits
  set_line_field(&line, 31, "5");
  set_line_field(&line, 32, "-0.5");
  set_line_field(&line, 42, "2");
  set_line_field(&line, 43, "0");
  ElementRecord e{};
  element_values_fill(e, line, 2, false);
  EXPECT_EQ(e.position_x, 768000);
  EXPECT_EQ(e.rotation_z, 46080);
  EXPECT_EQ(e.velocity_y, 17067);
  EXPECT_EQ(e.spin_x, 102);
  EXPECT_EQ(e.credits, 42);
  EXPECT_EQ(e.element_id, 5);
  EXPECT_EQ(e.radius, 500);
  EXPECT_EQ(e.scale_x, 2000);
  EXPECT_EQ(e.scale_y, 0);  // the initialisation pass turns 0 into 1000

  // Screen elements hold plain pixels and whole degrees; the radius still converts.
  ElementRecord s{};
  element_values_fill(s, line, static_cast<int32_t>(ElementType::kSprite), false);
  EXPECT_EQ(s.position_x, 1);
  EXPECT_EQ(s.rotation_z, 90);
  EXPECT_EQ(s.radius, 500);
}

TEST(ElementValues, SpreadStaysInRangeAndIsOffWithoutRandomise) {
  for (size_t i = 0; i < kRandomTableBytes; ++i) arena().random_table[i] = uint8_t(i * 37 + 11);
  random_state_reset();
  std::string line = test::element_line(2, "a.pcx");
  set_line_field(&line, 5, "1");    // 512000
  set_line_field(&line, 8, "0.5");  // spread 256000
  set_line_field(&line, 29, "100");
  set_line_field(&line, 30, "10");
  set_line_field(&line, 11, "45");  // rotation without spread never moves

  ElementRecord plain{};
  element_values_fill(plain, line, 2, false);
  EXPECT_EQ(plain.position_x, 512000);
  EXPECT_EQ(plain.credits, 100);

  bool moved = false;
  for (int draw = 0; draw < 50; ++draw) {
    poll_counter_advance();
    ElementRecord e{};
    element_values_fill(e, line, 2, true);
    EXPECT_GE(e.position_x, 512000 - 256000);
    EXPECT_LE(e.position_x, 512000 + 256000);
    EXPECT_GE(e.credits, 90);
    EXPECT_LE(e.credits, 110);
    EXPECT_EQ(e.rotation_x, 23040);
    moved = moved || e.position_x != 512000 || e.credits != 100;
  }
  EXPECT_TRUE(moved);
  EXPECT_EQ(spread_value(5, 0, true), 5);
  EXPECT_EQ(spread_value(5, -3, true), 5);
  // Bounds near the ends of the 32-bit range do not wrap.
  int32_t high = spread_value(INT32_MAX - 1, 10, true);
  EXPECT_GE(high, INT32_MAX - 11);
}

TEST(ElementValues, ParameterEntriesLandAtTheirBytePositions) {
  std::string line = test::element_line(2, "a.pcx");
  // element 3 at 1020, met 1.5 at 1016, deg 90 at byte 4 (768 + 4), int at 2000 (outside)
  set_line_field(&line, 35, "5/1/3/1020/3/1.5/1016/4/90/4/2/77/2000/1/999/1012");
  ElementRecord e{};
  element_parameters_fill(e, line);
  auto at = [&e](int byte) {
    int32_t v;
    std::memcpy(&v, reinterpret_cast<const uint8_t*>(&e) + byte, 4);
    return v;
  };
  EXPECT_EQ(local_get(e, 0), element_ref(3));
  EXPECT_EQ(local_get(e, 1), 768000);
  EXPECT_EQ(at(772), 46080);
  EXPECT_EQ(local_get(e, 2), 0);  // index 999 names no element
  EXPECT_EQ(e.position_x, 0);     // low positions never reach the fields below byte 768

  // A count larger than the entries present reads only those present.
  set_line_field(&line, 35, "9/2/5/1020");
  ElementRecord f{};
  element_parameters_fill(f, line);
  EXPECT_EQ(local_get(f, 0), 5);
}

}  // namespace
}  // namespace vexor
