// Shared arithmetic of the motion built-ins: wrapping 32-bit operations,
// orienting and localising vectors by an element's rotation, horizontal
// lengths and the elevation of one point seen from another.
#pragma once

#include <cstdint>

#include "core/element_record.h"

namespace vexor::motion {

inline int32_t add32(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
inline int32_t sub32(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
inline int32_t mul32(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}
inline int32_t neg32(int32_t a) { return static_cast<int32_t>(0u - static_cast<uint32_t>(a)); }
inline int32_t shl32(int32_t v, int n) { return static_cast<int32_t>(static_cast<uint32_t>(v) << n); }
// Low 32 bits of a 64-bit value.
inline int32_t low32(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }
// |v| as a 64-bit value, so that -2147483648 keeps its size.
inline int64_t abs64(int32_t v) { return v < 0 ? -int64_t{v} : int64_t{v}; }

struct Vec3 {
  int32_t x = 0, y = 0, z = 0;
};

inline Vec3 position_of(const ElementRecord& e) { return {e.position_x, e.position_y, e.position_z}; }
inline Vec3 velocity_of(const ElementRecord& e) { return {e.velocity_x, e.velocity_y, e.velocity_z}; }
// Component-wise wrapping sum.
inline Vec3 add(const Vec3& a, const Vec3& b) { return {add32(a.x, b.x), add32(a.y, b.y), add32(a.z, b.z)}; }
inline void position_store(ElementRecord& e, const Vec3& p) {
  e.position_x = p.x;
  e.position_y = p.y;
  e.position_z = p.z;
}
inline void velocity_store(ElementRecord& e, const Vec3& v) {
  e.velocity_x = v.x;
  e.velocity_y = v.y;
  e.velocity_z = v.z;
}

// Turns an element-local vector into a world vector: (y, z) by rotation_x,
// then (x, y) by rotation_z, then (x, z) by rotation_y. Local +z is forward.
Vec3 orient(Vec3 v, const ElementRecord& e);
// The same by the angles (rx, ry, rz).
Vec3 orient(Vec3 v, int32_t rx, int32_t ry, int32_t rz);
// An element's local +z (forward) and +y (up) in the world, as unit vectors
// in 16.16 fixed point: turned by the rotation offset first when flag bit 3
// is set, then by the rotation. Its 3D frame and its hearing face this way.
struct Facing {
  Vec3 forward, up;
};
Facing element_facing(const ElementRecord& e);
// The inverse: (x, z) by -rotation_y, (x, y) by -rotation_z, (y, z) by -rotation_x.
Vec3 localise(Vec3 v, const ElementRecord& e);

// round(sqrt((x >> 9)² + (y >> 9)² + (z >> 9)²)), in thousandths of a world unit.
int32_t length_thousandths(int32_t x, int32_t y, int32_t z);
// The horizontal length of (x, z) in thousandths.
inline int32_t horizontal_length(int32_t x, int32_t z) { return length_thousandths(x, 0, z); }

// Table steps of the angle whose tangent is r / 1024 (r >= 0); ratios too large
// for the table are a right angle.
int32_t ratio_steps(int64_t r);

// Elevation of the point `target` seen from `from` (a positive result tilts
// the nose down); 0 when `same` (the target is the looking element itself).
// Straight above or below is a quarter turn, down when from is not below.
int32_t elevation(const Vec3& from, const Vec3& target, bool same);

// Heading of the horizontal direction (dx, dz) at the table's scale, as
// `direction_xz` forms it; between -46080 and 138240.
int32_t heading_of(int32_t dx, int32_t dz);

// The horizontal offset `length` along heading h: (-sin h, cos h) x length,
// table products (y is 0).
Vec3 heading_offset(int32_t h, int32_t length);

}  // namespace vexor::motion
