// Spline paths driven by compiled brains: keys added, replaced and removed,
// sampled linearly or smoothly on a closed loop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "builtins/builtin_fixture.h"
#include "present/scene.h"

namespace vexor::test {
namespace {

class SplineTest : public BuiltinTest {
 protected:
  void SetUp() override {
    BuiltinTest::SetUp();
    scene_setup();
  }
  void TearDown() override {
    scene_teardown();
    BuiltinTest::TearDown();
  }
  // Runs `lines` on element 0 and gives x.
  int32_t eval(const std::vector<std::string>& lines) {
    run(lines, 0);
    return x(0);
  }
  // On fresh splines: `keys`, then `more`, then x = `sample`.
  int32_t sample_after(const std::vector<std::string>& keys, const std::vector<std::string>& more,
                       const std::string& sample) {
    scene_setup();
    std::vector<std::string> lines = keys;
    lines.insert(lines.end(), more.begin(), more.end());
    lines.push_back("x=" + sample);
    return eval(lines);
  }
};

// Keys of spline 3 at times 0, 10 and 20: along +x, then along +z.
const std::vector<std::string> kThreeKeys = {
    "spline_key_set(3, 0, 0, 0, 0)",
    "spline_key_set(3, 10, 1000, 0, 0)",
    "spline_key_set(3, 20, 1000, 0, 1000)",
};

TEST_F(SplineTest, LinearAndSmoothSamplingOnAClosedLoop) {
  struct Case {
    const char* sample;
    int32_t expected;
  } cases[] = {
      {"spline_pos_x(3, 0, 1)", 0},
      {"spline_pos_x(3, 10, 1)", 1000},
      {"spline_pos_x(3, 5, 1)", 500},
      {"spline_pos_z(3, 15, 1)", 500},
      {"spline_pos_x(3, 15, 1)", 1000},
      // The loop runs from the first key's time to the last's.
      {"spline_pos_x(3, 25, 1)", 500},
      {"spline_pos_z(3, -5, 1)", 500},
      {"spline_pos_x(3, 45, 1)", 500},
      // Smooth paths pass through the keys.
      {"spline_pos_x(3, 10, 0)", 1000},
      {"spline_pos_z(3, 20, 2)", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sample);
    EXPECT_EQ(sample_after(kThreeKeys, {}, c.sample), c.expected);
  }
}

TEST_F(SplineTest, SmoothPathsBendBetweenTheKeys) {
  // Keys 0, 999, 0 at times 0, 10, 20: the loop makes the neighbours of the
  // first segment 999 on both sides, so the smooth path (Catmull-Rom, 103.896
  // at a fifth of the way) stays below the straight one (199.8).
  const std::vector<std::string> keys = {"spline_key_set(2, 0, 0, 0, 0)", "spline_key_set(2, 10, 999, 0, 0)",
                                         "spline_key_set(2, 20, 0, 0, 0)"};
  struct Case {
    const char* sample;
    int32_t expected;
  } cases[] = {
      {"spline_pos_x(2, 2, 0)", 103},
      {"spline_pos_x(2, 2, 7)", 103},
      {"spline_pos_x(2, 2, 1)", 199},
      {"spline_pos_x(2, 22, 0)", 103},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sample);
    EXPECT_EQ(sample_after(keys, {}, c.sample), c.expected);
  }
}

TEST_F(SplineTest, KeysAreReplacedAndRemovedByTime) {
  struct Case {
    const char* change;
    const char* sample;
    int32_t expected;
  } cases[] = {
      {"spline_key_set(3, 10, 2000, 0, 0)", "spline_pos_x(3, 5, 1)", 1000},
      {"spline_key_remove(3, 10)", "spline_pos_x(3, 5, 1)", 250},
      {"spline_key_remove(3, 10)", "spline_pos_z(3, 5, 1)", 250},
      // Removing a time with no key changes nothing.
      {"spline_key_remove(3, 11)", "spline_pos_x(3, 5, 1)", 500},
      // Another spline's keys are its own.
      {"spline_key_set(4, 10, 9000, 0, 0)", "spline_pos_x(3, 5, 1)", 500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    EXPECT_EQ(sample_after(kThreeKeys, {c.change}, c.sample), c.expected);
  }
}

TEST_F(SplineTest, ElementsGiveKeysAndFollowThePath) {
  el(1).position_x = 7;
  el(1).position_y = -8;
  el(1).position_z = 9;
  run({"spline_key_add(0, 0, element#1)", "spline_key_set(0, 4, 7, 0, 1)",
       "spline(0, 2, element#2, 1)"}, 0);
  EXPECT_EQ(el(2).position_x, 7);
  // -8 → 0 halfway: -4; 9 → 1 halfway: 5.
  EXPECT_EQ(el(2).position_y, -4);
  EXPECT_EQ(el(2).position_z, 5);
}

TEST_F(SplineTest, PositionsTruncateTowardZero) {
  // Halfway between 0 and 1 and between 0 and -1: both 0.
  EXPECT_EQ(eval({"spline_key_set(1, 0, 0, 0, 0)", "spline_key_set(1, 2, 1, -1, 3)", "x=spline_pos_x(1, 1, 1)"}), 0);
  EXPECT_EQ(eval({"x=spline_pos_y(1, 1, 1)"}), 0);
  EXPECT_EQ(eval({"x=spline_pos_z(1, 1, 1)"}), 1);
}

TEST_F(SplineTest, NumbersOutsideTheSetAreIgnored) {
  struct Case {
    const char* call;
    int32_t expected;
  } cases[] = {
      {"spline_pos_x(50, 0, 1)", 50},
      {"spline_pos_y(-1, 0, 1)", -1},
      {"spline_key_set(50, 0, 1, 2, 3)", 50},
      {"spline_key_remove(99, 0)", 99},
      {"spline(50, 0, element#1, 1)", 50},
      // A spline without keys stays where its frame is: the origin.
      {"spline_pos_x(49, 7, 1)", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    el(1).position_x = 123;
    EXPECT_EQ(eval({std::string("x=") + c.call}), c.expected);
    EXPECT_EQ(el(1).position_x, 123);
  }
}

}  // namespace
}  // namespace vexor::test
