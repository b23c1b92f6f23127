// The polygon test of two model parts: the box stage, the triangle stage
// and the contact it leaves (point, point in each part, normals).
#include "world/polygon_collision.h"

#include <gtest/gtest.h>

namespace vexor {
namespace {

void expect_near(rm::Vec3 got, rm::Vec3 want, const char* what) {
  EXPECT_NEAR(got.x, want.x, 1e-5f) << what;
  EXPECT_NEAR(got.y, want.y, 1e-5f) << what;
  EXPECT_NEAR(got.z, want.z, 1e-5f) << what;
}

// A part at `at` (a translation) whose triangles are given in its own space.
PolygonPart part_at(rm::Vec3 at, std::vector<Triangle> local) {
  PolygonPart p;
  p.to_world = rm::Mat4::translation(at);
  for (Triangle& t : local)
    for (rm::Vec3& v : t) v = v + at;
  p.triangles = std::move(local);
  return p;
}

// Flat in y = 0, facing up (+y) by the engine's winding.
const Triangle kFlat{{{-1, 0, -1}, {0, 0, 1}, {1, 0, -1}}};
// Upright in x = 0, crossing y = 0 around the origin; its normal is +x.
const Triangle kUpright{{{0, -1, 0}, {0, 1, -0.5f}, {0, 1, 0.5f}}};
// Upright in z = 0.3 with its normal +z, crossing y = 0 too.
const Triangle kUprightZ{{{0, -1, 0.3f}, {0.5f, 1, 0.3f}, {-0.5f, 1, 0.3f}}};

TEST(PolygonCollision, BoxesApartGiveZeroAndLeaveTheContactAlone) {
  PolygonContact contact;
  contact.point = {7, 7, 7};
  const PolygonPart a = part_at({0, 0, 0}, {kFlat}), b = part_at({2.5f, 0, 0}, {kUpright});
  EXPECT_EQ(polygon_collision(a, b, false, contact), 0);
  EXPECT_EQ(polygon_collision(a, b, true, contact), 0);
  expect_near(contact.point, {7, 7, 7}, "untouched point");
}

TEST(PolygonCollision, BoxStagePresetsThePointAndNormalWhateverTheTrianglesSay) {
  // The boxes overlap in the flat triangle's empty corner, where the
  // upright one stands clear of it.
  const PolygonPart a = part_at({0, 0, 0}, {kFlat}), b = part_at({0.9f, 0, 0.8f}, {kUpright});
  PolygonContact contact;
  EXPECT_EQ(polygon_collision(a, b, true, contact), -1);
  // Overlap box: x 0.9, y 0, z 0.3..1.
  expect_near(contact.point, {0.9f, 0, 0.65f}, "point");
  expect_near(contact.point_in_part[0], {0.9f, 0, 0.65f}, "in part 1");
  expect_near(contact.point_in_part[1], {0, 0, -0.15f}, "in part 2");
  expect_near(contact.normal, {-0.9f, 0, -0.8f}, "preset normal: part 1 minus part 2");
  EXPECT_EQ(polygon_collision(a, b, false, contact), 0);
  expect_near(contact.normal, {-0.9f, 0, -0.8f}, "still the preset");
}

TEST(PolygonCollision, MeetingTrianglesGiveTheirNormalsAndTheSteadierOneIsReported) {
  PolygonContact contact;
  // One flat triangle against two uprights with different normals: part 1's
  // sum (twice +y) is longer than part 2's, so part 1's normal is reported.
  const PolygonPart flat = part_at({0, 0, 0}, {kFlat}), pair = part_at({0, 0, 0}, {kUpright, kUprightZ});
  ASSERT_EQ(polygon_collision(flat, pair, false, contact), -1);
  expect_near(contact.part_normal[0], {0, 1, 0}, "part 1");
  const rm::Vec3 sum = rm::normalise(rm::normalise(rm::cross(kUpright[1] - kUpright[0], kUpright[2] - kUpright[0])) +
                                     rm::normalise(rm::cross(kUprightZ[1] - kUprightZ[0], kUprightZ[2] - kUprightZ[0])));
  expect_near(contact.part_normal[1], sum, "part 2");
  expect_near(contact.normal, {0, 1, 0}, "reported: part 1's");
  // The other way round the longer sum belongs to part 2.
  ASSERT_EQ(polygon_collision(pair, flat, false, contact), -1);
  expect_near(contact.normal, {0, 1, 0}, "reported: part 2's");
  expect_near(contact.part_normal[0], sum, "part 1 now the pair");
}

}  // namespace
}  // namespace vexor
