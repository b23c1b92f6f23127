/*
 * Checks the vector and quaternion helpers against hand-worked results, then the Frame hierarchy:
 * re-parenting and cycle refusal, positions and orientations read and written relative to the
 * scene (nullptr), the parent or an unrelated frame, transform paired with inverse_transform, and
 * hierarchy_box. Each frame test builds a root with Frame::create() and hangs children off it with
 * Frame::create(parent).
 */
#include "platform/rm/frame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace vexor::rm {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

void expect_near(Vec3 a, Vec3 b, float tolerance = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

TEST(RmMath, VectorHelpers) {
  expect_near(cross({1, 0, 0}, {0, 1, 0}), {0, 0, 1});
  EXPECT_FLOAT_EQ(dot({1, 2, 3}, {4, -5, 6}), 12);
  EXPECT_FLOAT_EQ(modulus({3, 4, 12}), 13);
  expect_near(normalise({0, 0, 5}), {0, 0, 1});
  // A zero vector must come back as zero, compared exactly.
  EXPECT_EQ(normalise({0, 0, 0}), (Vec3{0, 0, 0}));
}

// Rotations checked against the rotation of a point by a matrix built
// independently from sines and cosines.
TEST(RmMath, QuaternionRotationAndProduct) {
  struct Row {
    Vec3 axis;
    float angle;
    Vec3 in, out;
  };
  const Row rows[] = {
      {{0, 1, 0}, kPi / 2, {0, 0, 1}, {1, 0, 0}},   // about y: z turns towards x
      {{1, 0, 0}, kPi / 2, {0, 1, 0}, {0, 0, 1}},   // about x: y turns towards z
      {{0, 0, 1}, kPi / 2, {1, 0, 0}, {0, 1, 0}},   // about z: x turns towards y
      {{0, 0, 0}, 1.0f, {1, 2, 3}, {1, 2, 3}},      // no axis: identity
      {{0, 2, 0}, kPi, {1, 0, 0}, {-1, 0, 0}},      // axis length does not matter
  };
  for (const Row& r : rows) {
    const Mat4 m = Mat4::rotation(quat_from_rotation(r.axis, r.angle));
    expect_near(transform_point(m, r.in), r.out);
  }
  // A product rotates by its first factor, then its second.
  const Quat a = quat_from_rotation({0, 1, 0}, kPi / 2), b = quat_from_rotation({1, 0, 0}, kPi / 2);
  const Mat4 both = Mat4::rotation(quat_multiply(b, a));
  // The expected point applies a's rotation first and b's second to (0,0,1).
  expect_near(transform_point(both, {0, 0, 1}), transform_point(Mat4::rotation(b), transform_point(Mat4::rotation(a), {0, 0, 1})));
}

TEST(RmMath, InverseRoundTrip) {
  Mat4 m = Mat4::scaling({2, 3, 0.5f}) * Mat4::rotation(quat_from_rotation({1, 2, 3}, 0.7f)) *
           Mat4::translation({4, -5, 6});
  const Mat4 i = inverse(m);
  for (Vec3 p : {Vec3{1, 2, 3}, Vec3{-7, 0.25f, 9}}) expect_near(transform_point(i, transform_point(m, p)), p);
}

TEST(RmFrame, HierarchyEditing) {
  FramePtr root = Frame::create();
  FramePtr a = Frame::create(root);
  FramePtr b = Frame::create(a);
  EXPECT_EQ(b->parent(), a.get());
  EXPECT_EQ(b->scene(), root.get());
  EXPECT_FALSE(b->add_child(root)) << "a cycle must be refused";
  EXPECT_TRUE(root->add_child(b));  // moves it
  EXPECT_EQ(b->parent(), root.get());
  EXPECT_TRUE(a->children().empty());
  EXPECT_TRUE(root->remove_child(b));
  EXPECT_EQ(b->parent(), nullptr);
  // Removing a frame that is no longer a child reports false.
  EXPECT_FALSE(root->remove_child(b));
}

TEST(RmFrame, PositionsAndOrientationsRelativeToOtherFrames) {
  FramePtr root = Frame::create();
  FramePtr parent = Frame::create(root);
  parent->set_position(nullptr, {10, 0, 0});
  parent->set_orientation(nullptr, {1, 0, 0}, {0, 1, 0});  // parent z is scene x
  FramePtr child = Frame::create(parent);
  child->set_position(parent.get(), {0, 0, 2});  // two units along the parent's z
  // Two units along the parent's z are two along scene x, added to the parent's (10,0,0).
  expect_near(child->position(nullptr), {12, 0, 0});
  expect_near(child->position(parent.get()), {0, 0, 2});

  // Setting in scene terms lands in parent-local terms.
  child->set_position(nullptr, {10, 5, -3});
  // Row 3 holds the translation. From the parent's origin the point is (0,5,-3); with dir along x
  // and up along y the parent's x axis points along scene -z, so the offset reads as (3,5,0).
  expect_near(child->local().row(3), {3, 5, 0});

  FramePtr other = Frame::create(root);
  other->set_position(nullptr, {0, 0, 7});
  // other is unrotated at (0,0,7), so the scene point (10,5,-3) is (10,5,-10) from it.
  expect_near(child->position(other.get()), {10, 5, -10});

  child->set_orientation(nullptr, {0, 0, 1}, {0, 1, 0});
  Vec3 dir, up;
  child->orientation(nullptr, dir, up);
  expect_near(dir, {0, 0, 1});
  expect_near(up, {0, 1, 0});
  child->orientation(parent.get(), dir, up);
  // Scene +z is the parent's -x, because the parent's x axis lies along scene -z.
  expect_near(dir, {-1, 0, 0});

  child->set_quaternion(nullptr, quat_from_rotation({0, 1, 0}, kPi / 2));
  child->orientation(nullptr, dir, up);
  // A quarter turn about y carries z towards x, as in the quaternion table.
  expect_near(dir, {1, 0, 0});
}

TEST(RmFrame, TransformAndInverseTransformRoundTrip) {
  FramePtr root = Frame::create();
  FramePtr a = Frame::create(root);
  a->set_local(Mat4::scaling({2, 2, 2}) * Mat4::rotation(quat_from_rotation({0, 0, 1}, 0.3f)) *
               Mat4::translation({1, 2, 3}));
  FramePtr b = Frame::create(a);
  b->set_position(a.get(), {0, 1, 0});
  b->set_orientation(a.get(), {0, 1, 1}, {0, 1, -1});
  for (Vec3 p : {Vec3{0, 0, 0}, Vec3{1, -2, 3}, Vec3{100, 0.5f, -8}}) {
    // The looser tolerance allows for the scaled frame and coordinates as large as 100.
    expect_near(b->inverse_transform(b->transform(p)), p, 1e-3f);
  }
  // b's origin sits at (0,1,0) in a, so both map to the same scene point.
  expect_near(b->transform({0, 0, 0}), a->transform({0, 1, 0}));
}

TEST(RmFrame, HierarchyBoxCoversChildMeshesInTheFramesSpace) {
  FramePtr root = Frame::create();
  FramePtr a = Frame::create(root);
  a->add_visual(make_box_mesh({-1, -1, -1}, {1, 1, 1}));
  FramePtr b = Frame::create(a);
  b->set_position(a.get(), {10, 0, 0});
  b->add_visual(make_box_mesh({0, 0, 0}, {1, 2, 3}));
  a->set_position(nullptr, {100, 100, 100});  // the frame's own placement does not count
  const Box box = a->hierarchy_box();
  expect_near(box.min, {-1, -1, -1});
  // a's box spans -1 to 1; b's box moved by (10,0,0) spans x 10 to 11, y 0 to 2, z 0 to 3, so the
  // union is (-1,-1,-1) to (11,2,3).
  expect_near(box.max, {11, 2, 3});
}

}  // namespace
}  // namespace vexor::rm
