/*
 * Implements the built-ins that change an element's velocity or spin; none of them writes
 * position. The per-axis helpers `friction`, `drag` and `attract` take an axis mask built from kX,
 * kY and kZ. They index `velocity_x..z`, or `spin_x..z`, as three consecutive integers. Arithmetic
 * goes through the motion helpers, which wrap to 32 bits. `attract_spin` and `spin_friction_of`
 * are exported for members that combine them.
 */
#include "builtins/motion_forces.h"

#include <algorithm>

#include "builtins/builtin_args.h"
#include "builtins/motion_vector.h"
#include "fixed/trig.h"
#include "fixed/units.h"

namespace vexor {

using namespace motion;

namespace {

// Axis masks: which velocity or spin components a member handles.
constexpr int kX = 1, kY = 2, kZ = 4, kXZ = kX | kZ, kXYZ = kX | kY | kZ;

// v × f / 512 truncated toward zero: the 32-bit product shifted right by 9
// with the sign handled separately.
int32_t scale_512(int32_t v, int32_t f) {
  int32_t p = mul32(v, f);
  // The magnitude is negated as unsigned, so INT32_MIN does not overflow. The sign is applied
  // after the shift, so -1 × 256 gives 0, not -1.
  uint32_t magnitude = p < 0 ? 0u - static_cast<uint32_t>(p) : static_cast<uint32_t>(p);
  int32_t q = static_cast<int32_t>(magnitude >> 9);
  return p < 0 ? -q : q;
}

int32_t friction(int32_t a1, int32_t f, int axes) {
  ElementRecord* e = element_arg(a1);
  if (!e) return 0;
  int32_t* v = &e->velocity_x;
  for (int axis = 0; axis < 3; ++axis) {
    // f = 512 leaves a component unchanged and f = 0 stops it. `mul32` wraps large v × f before
    // the shift.
    if (axes & (1 << axis)) v[axis] = scale_512(v[axis], f);
  }
  return 0;
}


int32_t drag(int32_t a1, int32_t k, int axes) {
  ElementRecord* e = element_arg(a1);
  if (!e) return 0;
  int32_t* v = &e->velocity_x;
  for (int axis = 0; axis < 3; ++axis) {
    if (!(axes & (1 << axis))) continue;
    // Below this limit |s| is under 65536, so its square fits in 32 unsigned bits.
    int32_t s = v[axis] >> 12;
    if (s >= 65536 || s <= -65536) {
      // The square would not fit: every handled component is halved instead.
      for (int h = 0; h < 3; ++h) {
        // The halving covers every handled axis, including ones already dragged in this call, and
        // then returns, so any remaining axes skip the quadratic step.
        if (axes & (1 << h)) v[h] >>= 1;
      }
      return 0;
    }
    uint32_t square = static_cast<uint32_t>(s) * static_cast<uint32_t>(s);
    // d = s² × k / 8192 + 10. For example, v = 40960 gives s = 10, and with k = 8192 the result is
    // d = 110, leaving 40850.
    int32_t d = add32(low32(int64_t{square} * k / 8192), 10);
    v[axis] = s >= 0 ? sub32(v[axis], d) : add32(v[axis], d);
  }
  return 0;
}

// velocity += delta × k / d per handled axis, d the largest |delta| among them.
void attract_delta(ElementRecord& e, const Vec3& delta, int32_t k, int axes) {
  const int32_t d3[3] = {delta.x, delta.y, delta.z};
  int64_t d = 0;
  for (int axis = 0; axis < 3; ++axis) {
    // The largest handled component sets d, so that axis changes by exactly k and the others
    // change in proportion.
    if (axes & (1 << axis)) d = std::max(d, abs64(d3[axis]));
  }
  // When the positions coincide, nothing changes and there is no division by zero.
  if (d == 0) return;
  int32_t* v = &e.velocity_x;
  for (int axis = 0; axis < 3; ++axis) {
    // For example, delta (1000, 0, 500) with k = 64 adds 64 to x and 32 to z.
    if (axes & (1 << axis)) v[axis] = add32(v[axis], low32(int64_t{d3[axis]} * k / d));
  }
}

int32_t attract(int32_t a1, int32_t a2, int32_t k, int axes) {
  ElementRecord* e = element_arg(a1);
  ElementRecord* target = element_arg(a2);
  if (!e || !target) return 0;
  Vec3 delta{sub32(target->position_x, e->position_x), sub32(target->position_y, e->position_y),
             sub32(target->position_z, e->position_z)};
  attract_delta(*e, delta, k, axes);
  return 0;
}

}  // namespace

// Spin toward `angle` about one axis by k (shared with orient_forward).
void attract_spin(ElementRecord& e, int axis, int32_t angle, int32_t k) {
  int32_t diff = wrap_angle((&e.rotation_x)[axis]) - wrap_angle(angle);
  // A difference beyond half a turn is negated, so the spin turns the short way round.
  if (diff > kHalfTurn || diff < -kHalfTurn) diff = -diff;
  int32_t& spin = (&e.spin_x)[axis];
  // The spin changes by k on every call, including when diff is 0, where it decreases.
  spin = diff < 0 ? add32(spin, k) : sub32(spin, k);
}

void spin_friction_of(ElementRecord& e, int axis, int32_t f) {
  (&e.spin_x)[axis] = scale_512((&e.spin_x)[axis], f);
}

VEXOR_BUILTIN(builtin_gravity) {
  ElementRecord* e = element_arg(a1);
  if (!e) return 0;
  // The components are added once per call, with no scaling.
  e->velocity_x = add32(e->velocity_x, a2);
  e->velocity_y = add32(e->velocity_y, a3);
  e->velocity_z = add32(e->velocity_z, a4);
  return 0;
}

VEXOR_BUILTIN(builtin_friction) { return friction(a1, a2, kXYZ); }
VEXOR_BUILTIN(builtin_friction_xz) { return friction(a1, a2, kXZ); }
VEXOR_BUILTIN(builtin_friction_y) { return friction(a1, a2, kY); }
VEXOR_BUILTIN(builtin_friction_xr) {
  if (ElementRecord* e = element_arg(a1)) spin_friction_of(*e, 0, a2);
  return 0;
}
VEXOR_BUILTIN(builtin_friction_yr) {
  if (ElementRecord* e = element_arg(a1)) spin_friction_of(*e, 1, a2);
  return 0;
}
VEXOR_BUILTIN(builtin_friction_zr) {
  if (ElementRecord* e = element_arg(a1)) spin_friction_of(*e, 2, a2);
  return 0;
}

VEXOR_BUILTIN(builtin_drag) { return drag(a1, a2, kXYZ); }
VEXOR_BUILTIN(builtin_drag_xz) { return drag(a1, a2, kXZ); }
VEXOR_BUILTIN(builtin_drag_y) { return drag(a1, a2, kY); }

VEXOR_BUILTIN(builtin_thrust) {
  ElementRecord* e = element_arg(a1);
  if (!e) return 0;
  // `orient` turns the local forward vector (0, 0, t) into world axes.
  velocity_store(*e, add(velocity_of(*e), orient({0, 0, a2}, *e)));
  return 0;
}

VEXOR_BUILTIN(builtin_thrust_xz) {
  ElementRecord* e = element_arg(a1);
  if (!e) return 0;
  // `mul32` wraps the product before the shift by 7.
  e->velocity_x = add32(e->velocity_x, mul32(degree_sine_negated(e->rotation_y), a2) >> 7);
  e->velocity_z = add32(e->velocity_z, mul32(degree_cosine(e->rotation_y), a2) >> 7);
  return 0;
}

VEXOR_BUILTIN(builtin_attract) { return attract(a1, a2, a3, kXYZ); }
VEXOR_BUILTIN(builtin_attract_xz) { return attract(a1, a2, a3, kXZ); }
VEXOR_BUILTIN(builtin_attract_y) { return attract(a1, a2, a3, kY); }

VEXOR_BUILTIN(builtin_attract_point) {
  ElementRecord* e = element_arg(a1);
  if (!e) return 0;
  // The target is an absolute point, not an element.
  Vec3 delta{sub32(a2, e->position_x), sub32(a3, e->position_y), sub32(a4, e->position_z)};
  attract_delta(*e, delta, a5, kXYZ);
  return 0;
}

VEXOR_BUILTIN(builtin_attract_xr) {
  if (ElementRecord* e = element_arg(a1)) attract_spin(*e, 0, a2, a3);
  return 0;
}
VEXOR_BUILTIN(builtin_attract_yr) {
  if (ElementRecord* e = element_arg(a1)) attract_spin(*e, 1, a2, a3);
  return 0;
}
VEXOR_BUILTIN(builtin_attract_zr) {
  if (ElementRecord* e = element_arg(a1)) attract_spin(*e, 2, a2, a3);
  return 0;
}

VEXOR_BUILTIN(builtin_lift) {
  ElementRecord* e = element_arg(a1);
  if (!e) return 0;
  const int32_t k = a2, max_angle = a3;
  // Lift is worked out in the element's own frame; with no horizontal local motion it returns 0.
  Vec3 local = localise(velocity_of(*e), *e);
  int32_t h = horizontal_length(local.x, local.z);
  if (h == 0) return 0;

  // Angle of attack, positive when the air comes from below the nose.
  int32_t a = 0;
  if (local.y != 0) {
    int32_t t = neg32(local.y) >> 9;
    // The ratio |t| × 1024 / h is turned into a number of steps of `kAngleStep`.
    a = ratio_steps((abs64(t) << 10) / h) * kAngleStep;
    if (t >= 0) a = -a;
  }
  // Stall: past maxangle the lift falls linearly to 0 at twice maxangle.
  if (a > max_angle) {
    // With maxangle 1000, a = 1500 is 500 over, so a becomes 500, while a = 2000 is 1000 over and
    // gives no lift.
    int64_t over = int64_t{a} - max_angle;
    if (over >= max_angle) return 0;
    a = low32(max_angle - over);
  } else if (a < -int64_t{max_angle}) {
    int64_t over = int64_t{a} + max_angle;
    if (over <= -int64_t{max_angle}) return 0;
    a = low32(-int64_t{max_angle} - over);
  }

  // lift = -((a >> 6) × h × k >> 9), with each product wrapped to 32 bits.
  int32_t lift = neg32(mul32(mul32(a >> 6, h), k) >> 9);
  Vec3 force{0, lift, 0};
  // The force is tilted by the attack angle in y-z, then turned by the local heading in x-z. It is
  // added to the local velocity, which `orient` converts back to world axes.
  rotate_pair(force.y, force.z, a);
  rotate_pair(force.x, force.z, wrap_angle(heading_of(local.x, local.z)));
  local.x = add32(local.x, force.x);
  local.y = add32(local.y, force.y);
  local.z = add32(local.z, force.z);
  velocity_store(*e, orient(local, *e));
  return lift;
}

}  // namespace vexor
