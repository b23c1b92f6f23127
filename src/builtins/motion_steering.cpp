/*
 * Built-ins that turn elements. Steering splits the horizontal velocity into a part along the
 * wheels and a sideways part that grip gives back. Tracking sets rotation_x (elevation) and
 * rotation_y (heading) toward a target, either at once or by a shifted fraction. Orienting faces
 * along the velocity, either directly or through attract_spin and spin friction. All angle sums
 * use the wrapping 32-bit helpers and wrap_angle. An element argument that does not resolve makes
 * each built-in return 0 and change nothing.
 */
#include "builtins/motion_steering.h"

#include <algorithm>

#include "builtins/builtin_args.h"
#include "builtins/motion_forces.h"
#include "builtins/motion_vector.h"
#include "fixed/trig.h"
#include "fixed/units.h"

namespace vexor {

using namespace motion;

namespace {

// Heading from a toward b as `direction_xz` gives it (0 for the same element).
int32_t heading_to(const ElementRecord& a, const ElementRecord& b) {
  // Looking at itself has no direction, so heading 0 matches the 0 that elevation gives for
  // `same`.
  if (&a == &b) return 0;
  return heading_of(sub32(b.position_x, a.position_x), sub32(b.position_z, a.position_z));
}

// Turns `angle` by (target - angle) >> shift the short way round.
int32_t smooth_turn(int32_t angle, int32_t target, int32_t shift) {
  int32_t diff = sub32(target, angle);
  // A difference beyond half a turn is replaced by its complement, so the turn takes the shorter
  // way round; a difference of three quarters of a turn becomes minus one quarter.
  if (diff > kHalfTurn || diff < -kHalfTurn) diff = diff >= 0 ? diff - kAnglePerTurn : diff + kAnglePerTurn;
  // A shift outside 0..31 is undefined for the machine; brains get the nearest.
  return add32(angle, diff >> std::clamp(shift, 0, 31));
}

// Both goals are computed the same way as in builtin_track, but each rotation moves only 1/2^shift
// of the way; with_x false leaves rotation_x alone.
int32_t track_smooth(int32_t a1, int32_t a2, int32_t shift, bool with_x) {
  ElementRecord* e = element_arg(a1);
  ElementRecord* target = element_arg(a2);
  if (!e || !target) return 0;
  // e == target is passed as `same`, so tracking oneself gives elevation 0 instead of the quarter
  // turn for zero horizontal distance.
  int32_t x_goal = elevation(position_of(*e), position_of(*target), e == target);
  int32_t y_goal = heading_to(*e, *target);
  if (with_x) e->rotation_x = smooth_turn(wrap_angle(e->rotation_x), x_goal, shift);
  e->rotation_y = smooth_turn(wrap_angle(e->rotation_y), y_goal, shift);
  return 0;
}

// Faces where e will be after the next update, then adds the offsets. An
// element at rest is looking at itself: no elevation, heading 0.
void orient_straight(ElementRecord& e, int32_t dx, int32_t dy) {
  Vec3 from = position_of(e);
  Vec3 ahead{add32(from.x, e.velocity_x), add32(from.y, e.velocity_y), add32(from.z, e.velocity_z)};
  // At rest `ahead` equals `from`; passing at_rest as `same` keeps elevation at 0 rather than a
  // quarter turn.
  bool at_rest = e.velocity_x == 0 && e.velocity_y == 0 && e.velocity_z == 0;
  e.rotation_x = add32(elevation(from, ahead, at_rest), dx);
  e.rotation_y = add32(heading_of(e.velocity_x, e.velocity_z), dy);
}

}  // namespace

VEXOR_BUILTIN(builtin_steer) {
  ElementRecord* e = element_arg(a1);
  if (!e) return 0;
  const int32_t grip = a3;
  // s is about a third of the angle argument; for example, a2 = 768 gives 768 × 85 >> 8 = 255.
  const int32_t s = mul32(a2, 85) >> 8;
  const int32_t h = wrap_angle(e->rotation_y);
  const int32_t a = wrap_angle(add32(add32(h, kQuarterTurn), s));
  const int32_t vx = e->velocity_x, vz = e->velocity_z;

  // Split the horizontal velocity along the wheels and across them.
  Vec3 kept{vx, 0, vz}, lateral{};
  // Rotating by -a brings the wheel axis onto x: p is the part kept and q the sideways part, and
  // both are rotated back by a. At a == 0 the whole velocity is kept and nothing is lateral.
  if (a != 0) {
    int32_t p = vx, q = vz;
    rotate_pair(p, q, kAnglePerTurn - a);
    kept = {p, 0, 0};
    lateral = {0, 0, q};
    rotate_pair(kept.x, kept.z, a);
    rotate_pair(lateral.x, lateral.z, a);
  }
  e->velocity_x = kept.x;
  e->velocity_z = kept.z;
  int32_t length = horizontal_length(kept.x, kept.z);

  // Reversing turns the other way.
  int32_t fx = vx, forward = vz;
  // Turning the old velocity by -h gives it in the heading frame; a negative z means the element
  // moves backwards.
  rotate_pair(fx, forward, neg32(h));
  // Small steer values do not turn the heading: s = 255 gives turn 0, so only the velocity split
  // changes.
  const int32_t turn = s >> 10;
  if (forward >= 0) {
    e->rotation_y = wrap_angle(add32(h, turn));
  } else {
    e->rotation_y = wrap_angle(sub32(h, turn));
    length = -length;
  }

  // The lateral part comes back scaled by grip/512: grip 512 restores it fully, and grip 0 drops
  // it.
  e->velocity_x = add32(e->velocity_x, mul32(lateral.x, grip) >> 9);
  e->velocity_z = add32(e->velocity_z, mul32(lateral.z, grip) >> 9);
  return shl32(length, 9);
}

VEXOR_BUILTIN(builtin_steer_angle_to) {
  ElementRecord* e = element_arg(a1);
  ElementRecord* target = element_arg(a2);
  // Elements that are switched off give 0, the same as an element that does not resolve.
  if (!e || !target || !is_on(*e) || !is_on(*target)) return 0;
  // After wrapping, a difference above half a turn is taken as the negative turn the other way.
  int32_t d = wrap_angle(sub32(heading_to(*e, *target), e->rotation_y));
  if (d > kHalfTurn) d -= kAnglePerTurn;
  // A negative max limits like its size.
  int64_t limit = abs64(a3);
  return static_cast<int32_t>(std::clamp<int64_t>(d, -limit, limit));
}

VEXOR_BUILTIN(builtin_track) {
  ElementRecord* e = element_arg(a1);
  ElementRecord* target = element_arg(a2);
  if (!e || !target) return 0;
  e->rotation_x = elevation(position_of(*e), position_of(*target), e == target);
  e->rotation_y = heading_to(*e, *target);
  return 0;
}

VEXOR_BUILTIN(builtin_track_yr) {
  ElementRecord* e = element_arg(a1);
  ElementRecord* target = element_arg(a2);
  if (e && target) e->rotation_y = heading_to(*e, *target);
  return 0;
}

VEXOR_BUILTIN(builtin_track_smooth) { return track_smooth(a1, a2, a3, true); }
VEXOR_BUILTIN(builtin_track_yr_smooth) { return track_smooth(a1, a2, a3, false); }

VEXOR_BUILTIN(builtin_orient_straight) {
  ElementRecord* e = element_arg(a1);
  if (e) orient_straight(*e, a2, a3);
  return 0;
}

VEXOR_BUILTIN(builtin_orient_forward) {
  ElementRecord* e = element_arg(a1);
  if (!e) return 0;
  const int32_t k = a4, f = a5;
  // These are saved because orient_straight overwrites them and the spin path below needs the old
  // angles back.
  const int32_t old_x = e->rotation_x, old_y = e->rotation_y;
  orient_straight(*e, a2, a3);
  // With k = 0 this behaves like orient_straight. Otherwise the new angles become targets: the old
  // rotation is restored, spin on axes 0 and 1 is pulled toward them with strength k, and then
  // damped by f.
  if (k == 0) return 0;
  const int32_t new_x = e->rotation_x, new_y = e->rotation_y;
  e->rotation_x = old_x;
  e->rotation_y = old_y;
  attract_spin(*e, 0, new_x, k);
  attract_spin(*e, 1, new_y, k);
  spin_friction_of(*e, 0, f);
  spin_friction_of(*e, 1, f);
  return 0;
}

}  // namespace vexor
