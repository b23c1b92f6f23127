/*
 * Tests whether a target's sphere lies on an element's line of sight, working in positions shifted
 * right by 9. The sight ends at the element's position plus a length turned by its rotation. To
 * count as seen, the target's centre must be no farther away than that length, the line must meet
 * the sphere, and the sphere must lie ahead of the element and not behind it.
 */
#include "builtins/sight_builtins.h"

#include <cmath>

#include "builtins/builtin_args.h"
#include "builtins/motion_vector.h"

namespace vexor {

using namespace motion;

namespace {

struct Ray {
  double x, y, z;
};

Ray between(const Vec3& from, const Vec3& to) {
  return {static_cast<double>(to.x) - from.x, static_cast<double>(to.y) - from.y, static_cast<double>(to.z) - from.z};
}
double dot(const Ray& a, const Ray& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double rounded_length(const Ray& r) { return std::nearbyint(std::sqrt(dot(r, r))); }

// The shift by 9 puts positions on the same scale as the sight length a2 >> 9.
Vec3 thousandths(const ElementRecord& e) { return {e.position_x >> 9, e.position_y >> 9, e.position_z >> 9}; }

}  // namespace

VEXOR_BUILTIN(builtin_sight) {
  const ElementRecord* e = element_arg(a1);
  const ElementRecord* target = element_arg(a4);
  if (!e || !target) return 0;
  if (!is_on(*e) || !is_on(*target)) return -1;
  int32_t rx = e->rotation_x, ry = e->rotation_y, rz = e->rotation_z;
  if (e->flags & flag::kRotationOffset) {
    rx = add32(rx, e->rotation_offset_x);
    ry = add32(ry, e->rotation_offset_y);
    rz = add32(rz, e->rotation_offset_z);
  }
  const Vec3 s = thousandths(*e), c = thousandths(*target);
  const Vec3 ahead = orient({0, 0, a2 >> 9}, rx, ry, rz);
  const Vec3 t{add32(s.x, ahead.x), add32(s.y, ahead.y), add32(s.z, ahead.z)};
  // rho is radius × k / 128; a radius of 1280 with k = 64 gives 640.
  const double rho = low32(int64_t{a3} * target->radius) >> 7;

  const Ray d = between(s, t), to_target = between(s, c);
  const double length = rounded_length(d);
  if (length < rounded_length(to_target)) return -1;  // farther than the sight reaches
  // The line through s along d misses the sphere around c.
  const double along = dot(d, to_target);
  // With along = d·(c−s), the line meets the sphere exactly when along² ≥ |d|²·(|c−s|² − rho²).
  if (along * along - dot(d, d) * (dot(to_target, to_target) - rho * rho) < 0) return -1;
  // Ahead, not behind: the end of the sight is no farther from the target than its length.
  return length >= rounded_length(between(t, c)) ? 1 : -1;
}

VEXOR_BUILTIN(builtin_inside_area_xz) {
  const ElementRecord* e = element_arg(a1);
  if (!e) return 0;
  // -1 means inside and 0 means outside; when x1 is greater than x2, every position gives 0.
  return a2 <= e->position_x && e->position_x <= a3 && a4 <= e->position_z && e->position_z <= a5 ? -1 : 0;
}

}  // namespace vexor
