/*
 * Exercises Animation's keyed tracks in two ways: position_at samples positions directly across
 * linear and spline modes on open and closed tracks, and set_frame followed by set_time pushes the
 * sampled rotation, scale and position into a Frame's local matrix. Expected spline values come
 * from catmull_rom, an evaluator separate from the one under test. Matrix keys are checked by
 * comparing the frame's rebuilt local matrix with the matrix the key was made from.
 */
#include "platform/rm/animation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace vexor::rm {
namespace {

// A second, independent Catmull-Rom evaluator for one coordinate.
float catmull_rom(float p0, float p1, float p2, float p3, float t) {
  // Cubic coefficients of the half-tension curve, evaluated by Horner's rule; t = 0 yields p1 and
  // t = 1 yields p2, so only the stretch from p1 to p2 is covered.
  const float a = -0.5f * p0 + 1.5f * p1 - 1.5f * p2 + 0.5f * p3;
  const float b = p0 - 2.5f * p1 + 2 * p2 - 0.5f * p3;
  const float c = -0.5f * p0 + 0.5f * p2;
  return ((a * t + b) * t + c) * t + p1;
}

// Keys sit at 0, 10, 20 and 30, so a closed track repeats every 30: time 45 wraps to 15, halfway
// between (2,6,0) and (4,0,0), giving (3,3,0), and 215 wraps to 5, giving (1,3,0).
Animation track(bool closed, bool spline) {
  Animation a;
  a.closed = closed;
  a.spline = spline;
  // Added out of order: keys are kept sorted.
  a.add_position_key(20, {4, 0, 0});
  a.add_position_key(0, {0, 0, 0});
  a.add_position_key(10, {2, 6, 0});
  a.add_position_key(30, {0, 0, 0});  // a closed track repeats its first key last
  return a;
}

TEST(RmAnimation, PositionInterpolation) {
  struct Row {
    const char* what;
    bool closed, spline;
    float time;
    Vec3 expected;
  };
  const Row rows[] = {
      {"linear on a key", false, false, 10, {2, 6, 0}},
      {"linear between keys", false, false, 15, {3, 3, 0}},
      {"open before the first key holds it", false, false, -5, {0, 0, 0}},
      {"open after the last key holds it", false, false, 45, {0, 0, 0}},
      {"closed loops past the end", true, false, 45, {3, 3, 0}},
      {"closed loops before the start", true, false, -15, {3, 3, 0}},
      {"closed loops many times", true, false, 30 * 7 + 5, {1, 3, 0}},
      {"spline on a key", false, true, 20, {4, 0, 0}},
      {"open spline repeats its end keys",
       false, true, 5, {catmull_rom(0, 0, 2, 4, 0.5f), catmull_rom(0, 0, 6, 0, 0.5f), 0}},
      {"open spline in the middle",
       false, true, 15, {catmull_rom(0, 2, 4, 0, 0.5f), catmull_rom(0, 6, 0, 0, 0.5f), 0}},
      // Closed: the key before the first is the one before the repeated last.
      {"closed spline wraps its neighbours",
       true, true, 5, {catmull_rom(4, 0, 2, 4, 0.5f), catmull_rom(0, 0, 6, 0, 0.5f), 0}},
      {"closed spline near the end",
       true, true, 25 + 60, {catmull_rom(2, 4, 0, 2, 0.5f), catmull_rom(6, 0, 0, 6, 0.5f), 0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const Vec3 p = track(row.closed, row.spline).position_at(row.time);
    EXPECT_NEAR(p.x, row.expected.x, 1e-4f);
    EXPECT_NEAR(p.y, row.expected.y, 1e-4f);
    EXPECT_NEAR(p.z, row.expected.z, 1e-4f);
  }
}

TEST(RmAnimation, RotationScaleAndFrame) {
  const float pi = std::numbers::pi_v<float>;
  Animation a;
  a.add_rotation_key(0, quat_from_rotation({0, 1, 0}, 0));
  a.add_rotation_key(10, quat_from_rotation({0, 1, 0}, pi / 2));
  a.add_scale_key(0, {1, 1, 1});
  a.add_scale_key(10, {3, 1, 1});
  a.add_position_key(0, {0, 0, 0});
  a.add_position_key(10, {0, 10, 0});
  FramePtr root = Frame::create();
  FramePtr f = Frame::create(root);
  a.set_frame(f);
  a.set_time(5);
  // Half way: a quarter-pi turn about y, x scaled by 2, raised by 5.
  const Vec3 p = f->transform({1, 0, 0});
  // At time 5 each track is halfway: scaling gives (2,0,0), a quarter-pi turn about y moves it to
  // (2cos(pi/4), 0, -2sin(pi/4)), and the position adds 5 to y.
  const float c = std::cos(pi / 4) * 2;
  EXPECT_NEAR(p.x, c, 1e-4f);
  EXPECT_NEAR(p.y, 5, 1e-4f);
  EXPECT_NEAR(p.z, -c, 1e-4f);
  // A frame that has gone away is simply not driven.
  f.reset();
  root.reset();
  // Nothing is checked after this call; the test passes if it returns once the test's own
  // references are gone.
  a.set_time(7);
}

TEST(RmAnimation, MatrixKeysSplitIntoTheirParts) {
  Animation a;
  const Mat4 m = Mat4::scaling({2, 2, 2}) * Mat4::rotation(quat_from_rotation({1, 0, 0}, 0.5f)) *
                 Mat4::translation({1, 2, 3});
  a.add_matrix_key(0, m);
  FramePtr f = Frame::create();
  a.set_frame(f);
  a.set_time(0);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(f->local().m[r][c], m.m[r][c], 1e-4f) << r << "," << c;
}

}  // namespace
}  // namespace vexor::rm
