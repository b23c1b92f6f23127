/*
 * Decides whether two parts' world-space triangles meet. The triangles' bounding boxes are
 * compared first, and the centre of their overlap becomes the contact point, also mapped into each
 * part's own space through the inverse matrix. Only triangles not wholly outside the overlap are
 * tested pair by pair with triangles_intersect. The meeting pairs' unit normals are summed per
 * part to pick the reported normal.
 */
#include "world/polygon_collision.h"

#include <algorithm>

namespace vexor {

namespace {

rm::Box box_of(const std::vector<Triangle>& triangles) {
  rm::Box b;
  for (const Triangle& t : triangles)
    for (rm::Vec3 p : t) b.add(p);
  return b;
}

// Axis 0 is x and axis 1 is y; any other index reads z.
float at(rm::Vec3 p, int axis) { return axis == 0 ? p.x : (axis == 1 ? p.y : p.z); }

// An empty box never overlaps. Faces that only touch count as overlapping, since only strict gaps
// reject.
bool boxes_overlap(const rm::Box& a, const rm::Box& b) {
  if (a.empty() || b.empty()) return false;
  for (int i = 0; i < 3; ++i)
    if (at(a.max, i) < at(b.min, i) || at(b.max, i) < at(a.min, i)) return false;
  return true;
}

// All three vertices below the box's minimum, or above its maximum, on one axis.
bool outside(const Triangle& t, const rm::Box& box) {
  for (int i = 0; i < 3; ++i) {
    if (at(t[0], i) < at(box.min, i) && at(t[1], i) < at(box.min, i) && at(t[2], i) < at(box.min, i)) return true;
    if (at(t[0], i) > at(box.max, i) && at(t[1], i) > at(box.max, i) && at(t[2], i) > at(box.max, i)) return true;
  }
  return false;
}

rm::Vec3 unit_normal(const Triangle& t) { return rm::normalise(rm::cross(t[1] - t[0], t[2] - t[0])); }

}  // namespace

int32_t polygon_collision(const PolygonPart& part1, const PolygonPart& part2, bool boxes_only,
                          PolygonContact& contact) {
  const rm::Box b1 = box_of(part1.triangles), b2 = box_of(part2.triangles);
  if (!boxes_overlap(b1, b2)) return 0;
  rm::Box overlap;
  overlap.min = {std::max(b1.min.x, b2.min.x), std::max(b1.min.y, b2.min.y), std::max(b1.min.z, b2.min.z)};
  overlap.max = {std::min(b1.max.x, b2.max.x), std::min(b1.max.y, b2.max.y), std::min(b1.max.z, b2.max.z)};
  contact.point = (overlap.min + overlap.max) * 0.5f;
  contact.point_in_part[0] = rm::transform_point(rm::inverse(part1.to_world), contact.point);
  contact.point_in_part[1] = rm::transform_point(rm::inverse(part2.to_world), contact.point);
  // Row 3 of part 1's matrix minus row 3 of part 2's: the normal kept when the test ends at the
  // boxes.
  contact.normal = part1.to_world.row(3) - part2.to_world.row(3);
  contact.part_normal[0] = contact.part_normal[1] = {};
  // Box-only results keep the preset normal, and both part normals stay cleared.
  if (boxes_only) return -1;

  // Part 2 is filtered once, so the inner loop does not repeat the box test for each triangle of
  // part 1.
  std::vector<const Triangle*> candidates;
  for (const Triangle& t : part2.triangles)
    if (!outside(t, overlap)) candidates.push_back(&t);
  int32_t result = 0;
  rm::Vec3 sum[2];
  int count = 0;
  for (const Triangle& t1 : part1.triangles) {
    if (outside(t1, overlap)) continue;
    for (const Triangle* t2 : candidates) {
      if (!triangles_intersect(t1, *t2)) continue;
      // Each meeting pair adds one unit normal to each sum, so `count` is the number of pairs.
      result = -1;
      sum[0] = sum[0] + unit_normal(t1);
      sum[1] = sum[1] + unit_normal(*t2);
      ++count;
    }
  }
  if (result == 0) return 0;
  contact.part_normal[0] = rm::normalise(sum[0]);
  contact.part_normal[1] = rm::normalise(sum[1]);
  // Both sums count the same pairs, so the longer sum is the steadier normal.
  const bool second = rm::modulus(sum[1]) / float(count) > rm::modulus(sum[0]) / float(count);
  contact.normal = contact.part_normal[second ? 1 : 0];
  return result;
}

}  // namespace vexor
