/*
 * Implements speed reading, speed setting and limiting, one step of integration, and rebounds.
 * `velocity` and `velocity_xz` measure the velocity; `speed` and `speed_xz` are those results
 * shifted left by 9. `speed_set` replaces velocity along the element's orientation, and
 * `speed_xz_set` replaces it along the y heading. `velocity_update` adds velocity to position and
 * `spin_update` adds spin to rotation, one step per call.
 */
#include "builtins/motion_integration.h"

#include "builtins/builtin_args.h"
#include "builtins/motion_vector.h"
#include "fixed/trig.h"

namespace vexor {

using namespace motion;

namespace {

int32_t rebound(int32_t a1, int axis) {
  ElementRecord* e = element_arg(a1);
  if (!e) return 0;
  int32_t& p = (&e->position_x)[axis];
  int32_t& v = (&e->velocity_x)[axis];
  // The element is moved back by four velocity steps on that axis, and then its velocity is
  // reversed.
  p = sub32(p, mul32(4, v));
  v = neg32(v);
  return 0;
}

}  // namespace

VEXOR_BUILTIN(builtin_velocity) {
  ElementRecord* e = element_arg(a1);
  return e ? length_thousandths(e->velocity_x, e->velocity_y, e->velocity_z) : 0;
}

VEXOR_BUILTIN(builtin_velocity_xz) {
  ElementRecord* e = element_arg(a1);
  return e ? horizontal_length(e->velocity_x, e->velocity_z) : 0;
}

// The handle and `self` are passed through, and the unused arguments are zero.
VEXOR_BUILTIN(builtin_speed) { return shl32(builtin_velocity(a1, 0, 0, 0, 0, self), 9); }
VEXOR_BUILTIN(builtin_speed_xz) { return shl32(builtin_velocity_xz(a1, 0, 0, 0, 0, self), 9); }

VEXOR_BUILTIN(builtin_speed_lz) {
  ElementRecord* e = element_arg(a1);
  return e ? localise(velocity_of(*e), *e).z : 0;
}

VEXOR_BUILTIN(builtin_speed_set) {
  ElementRecord* e = element_arg(a1);
  if (e) velocity_store(*e, orient({0, 0, a2}, *e));
  return 0;
}

VEXOR_BUILTIN(builtin_speed_xz_set) {
  ElementRecord* e = element_arg(a1);
  if (!e) return 0;
  // These overwrite velocity, where `thrust_xz` adds to it. Velocity y is left unchanged.
  e->velocity_x = low32((int64_t{degree_sine_negated(e->rotation_y)} * a2) >> 7);
  e->velocity_z = low32((int64_t{degree_cosine(e->rotation_y)} * a2) >> 7);
  return 0;
}

VEXOR_BUILTIN(builtin_speed_xz_limit) {
  ElementRecord* e = element_arg(a1);
  if (!e) return 0;
  const int32_t max = a2;
  // |vx| + |vz| is never below the length, so a sum within max means no limiting is needed.
  if (abs64(e->velocity_x) + abs64(e->velocity_z) <= max) return 0;
  const int32_t m = max >> 9;
  // A max below 512 gives m = 0, and nothing is limited.
  if (m <= 0) return 0;
  const int32_t s = horizontal_length(e->velocity_x, e->velocity_z);
  if (s <= m) return 0;
  // 64-bit products: m × v overflows 32 bits for fast elements.
  e->velocity_x = low32(int64_t{m} * e->velocity_x / s);
  e->velocity_z = low32(int64_t{m} * e->velocity_z / s);
  return 0;
}

VEXOR_BUILTIN(builtin_velocity_update) {
  ElementRecord* e = element_arg(a1);
  if (!e) return 0;
  position_store(*e, add(position_of(*e), velocity_of(*e)));
  return 0;
}

VEXOR_BUILTIN(builtin_spin_update) {
  ElementRecord* e = element_arg(a1);
  if (!e) return 0;
  e->rotation_x = add32(e->rotation_x, e->spin_x);
  e->rotation_y = add32(e->rotation_y, e->spin_y);
  e->rotation_z = add32(e->rotation_z, e->spin_z);
  return 0;
}

VEXOR_BUILTIN(builtin_rebound_x) { return rebound(a1, 0); }
VEXOR_BUILTIN(builtin_rebound_y) { return rebound(a1, 1); }
VEXOR_BUILTIN(builtin_rebound_z) { return rebound(a1, 2); }

}  // namespace vexor
