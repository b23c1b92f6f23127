/*
 * Implements motion_vector's geometry. orient turns a local vector into the world with three
 * rotate_pair steps, and localise applies the inverse steps. element_facing builds the forward and
 * up frame from orient. The length, elevation and heading helpers work in thousandths, from
 * position units shifted right by 9.
 */
#include "builtins/motion_vector.h"

#include <cmath>

#include "fixed/trig.h"
#include "fixed/units.h"

namespace vexor::motion {

Vec3 orient(Vec3 v, int32_t rx, int32_t ry, int32_t rz) {
  // The rotations do not commute, so localise must undo these steps in reverse order.
  rotate_pair(v.y, v.z, rx);
  rotate_pair(v.x, v.y, rz);
  rotate_pair(v.x, v.z, ry);
  return v;
}

Vec3 orient(Vec3 v, const ElementRecord& e) { return orient(v, e.rotation_x, e.rotation_y, e.rotation_z); }

Facing element_facing(const ElementRecord& e) {
  constexpr int32_t kOne = 65536;
  Vec3 forward{0, 0, kOne}, up{0, kOne, 0};
  // The offset turns the local axes first, before the element's own rotation is applied.
  if (e.flags & flag::kRotationOffset) {
    forward = orient(forward, e.rotation_offset_x, e.rotation_offset_y, e.rotation_offset_z);
    up = orient(up, e.rotation_offset_x, e.rotation_offset_y, e.rotation_offset_z);
  }
  return {orient(forward, e), orient(up, e)};
}

Vec3 localise(Vec3 v, const ElementRecord& e) {
  // These are the steps of orient in reverse order, each with its angle negated.
  rotate_pair(v.x, v.z, neg32(e.rotation_y));
  rotate_pair(v.x, v.y, neg32(e.rotation_z));
  rotate_pair(v.y, v.z, neg32(e.rotation_x));
  return v;
}

int32_t length_thousandths(int32_t x, int32_t y, int32_t z) {
  // Shifting before squaring keeps the sums small; x = 512000 gives 1000, so a length of 1000.
  double sx = x >> 9, sy = y >> 9, sz = z >> 9;
  // Nearest, ties to even (the default rounding mode); the root stays below 2^23.
  return static_cast<int32_t>(std::nearbyint(std::sqrt(sx * sx + sy * sy + sz * sz)));
}

int32_t ratio_steps(int64_t r) {
  // Ratios at or above kRightAngleRatio fall outside the atan table and count as a right angle.
  return r >= kRightAngleRatio ? kStepsPerQuarter : atan_steps(static_cast<int32_t>(r));
}

int32_t elevation(const Vec3& from, const Vec3& target, bool same) {
  if (same) return 0;
  int32_t dx = sub32(target.x, from.x), dy = sub32(target.y, from.y), dz = sub32(target.z, from.z);
  int32_t h = horizontal_length(dx, dz);
  if (h == 0) return from.y >= target.y ? kQuarterTurn : -kQuarterTurn;
  int32_t ry = dy >> 9;
  // A rise below 512 position units counts as level.
  if (ry == 0) return 0;
  // 64-bit: a rise of 2^22 shifted by 10 does not fit in 32 bits.
  int32_t a = ratio_steps((abs64(ry) << 10) / h) * kAngleStep;
  return dy > 0 ? -a : a;
}

int32_t heading_of(int32_t dx, int32_t dz) { return direction_angle(dx >> 9, shl32(dz, 1), 0); }

Vec3 heading_offset(int32_t h, int32_t length) {
  return {table_product(length, neg32(table_sine(h))), 0, table_product(length, table_cosine(h))};
}

}  // namespace vexor::motion
