#include "platform/rm/colour.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <vector>

namespace vexor::rm {
namespace {

// The packing as the library first wrote it: a call to lround.
uint32_t byte_through_lround(float v) { return uint32_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

// unit_to_byte against lround on the inputs where rounding goes wrong most
// easily: exact halves after scaling and the floats either side of them,
// the ends of the range, and what lies outside it.
TEST(RmColour, ByteRoundingMatchesLround) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  std::vector<float> inputs = {0.0f, -0.0f, 1.0f, 0.5f, 1e-45f, -1e-45f, 1e-38f, 0.49999997f / 255.0f,
                               0.5f / 255.0f, 1.0000001f, -0.5f, -1.0f, 2.0f, 1e30f, -1e30f,
                               std::numeric_limits<float>::max(), kInf, -kInf, kNaN, -kNaN,
                               std::bit_cast<float>(0x7FA00000u) /* signalling NaN */};
  // Every step's half-way point, and the four floats on each side of it.
  int exact_halves = 0;
  for (int k = 0; k < 256; ++k) {
    float v = (float(k) + 0.5f) / 255.0f;
    for (int i = 0; i < 4; ++i) v = std::nextafter(v, 0.0f);
    for (int i = 0; i < 9; ++i, v = std::nextafter(v, 2.0f)) {
      inputs.push_back(v);
      if (v * 255.0f == float(k) + 0.5f) ++exact_halves;
    }
  }
  ASSERT_GT(exact_halves, 50);  // the sweep does reach values that scale to exact halves
  for (float v : inputs) {
    SCOPED_TRACE(::testing::Message() << "input bits 0x" << std::hex << std::bit_cast<uint32_t>(v));
    EXPECT_EQ(unit_to_byte(v), byte_through_lround(v));
  }
}

TEST(RmColour, PackingPlacesEachComponent) {
  struct Row {
    Colour colour;
    uint32_t argb;
  };
  const Row rows[] = {
      {{1, 0, 0, 0}, 0x00FF0000u},
      {{0, 1, 0, 0}, 0x0000FF00u},
      {{0, 0, 1, 0}, 0x000000FFu},
      {{0, 0, 0, 1}, 0xFF000000u},
      {{0.5f, 2.0f, -1.0f, 0.2f}, 0x3380FF00u},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(colour_to_argb(row.colour), row.argb);
    EXPECT_EQ(colour_to_argb(colour_from_argb(row.argb)), row.argb);
  }
}

}  // namespace
}  // namespace vexor::rm
