#include "builtins/rebound_builtins.h"

#include <cmath>
#include <utility>

#include "builtins/builtin_args.h"
#include "builtins/motion_vector.h"
#include "fixed/trig.h"
#include "world/ground_state.h"

namespace vexor {

using namespace motion;

namespace {

// The spin bits `rebound_yr` clears before adding its own.
constexpr int32_t kSpinFractionMask = 0xff;

}  // namespace

VEXOR_BUILTIN(builtin_rebound) {
  ElementRecord* a = element_arg(a1);
  ElementRecord* b = element_arg(a2);
  if (!a || !b) return 0;
  // Turn both velocities so that the line of centres runs along x, swap the
  // x components (equal masses), and turn back.
  const int32_t turn = wrap_angle(neg32(axis_angle(sub32(b->position_x, a->position_x) >> 9,
                                                   sub32(b->position_z, a->position_z) >> 9)));
  int32_t ax = a->velocity_x, az = a->velocity_z, bx = b->velocity_x, bz = b->velocity_z;
  rotate_pair(ax, az, turn);
  rotate_pair(bx, bz, turn);
  std::swap(ax, bx);
  const int32_t back = wrap_angle(neg32(turn));
  rotate_pair(ax, az, back);
  rotate_pair(bx, bz, back);
  a->velocity_x = ax, a->velocity_z = az;
  b->velocity_x = bx, b->velocity_z = bz;
  return 0;
}

VEXOR_BUILTIN(builtin_rebound_yr) {
  ElementRecord* a = element_arg(a1);
  const ElementRecord* b = element_arg(a2);
  if (!a || !b) return 0;
  // b's offset and relative velocity seen from a's heading.
  int32_t dx = sub32(b->position_x, a->position_x) >> 9, dz = sub32(b->position_z, a->position_z) >> 9;
  int32_t vx = sub32(b->velocity_x, a->velocity_x), vz = sub32(b->velocity_z, a->velocity_z);
  const int32_t turn = wrap_angle(neg32(a->rotation_y));
  rotate_pair(dx, dz, turn);
  rotate_pair(vx, vz, turn);
  // A factor of 0 gives no spin rather than a division by zero.
  const int64_t factor = ground_state().rebound_factor;
  const int64_t speed = static_cast<int64_t>(std::nearbyint(std::hypot(static_cast<double>(vx), static_cast<double>(vz))));
  const int32_t m = factor == 0 ? 0 : low32(speed / factor);
  a->spin_y &= ~kSpinFractionMask;
  a->spin_y = int64_t{vx >> 9} * dz < 0 ? add32(a->spin_y, m) : sub32(a->spin_y, m);
  return 0;
}

VEXOR_BUILTIN(builtin_rebound_yr_factor) {
  ground_state().rebound_factor = a1;
  return 0;
}

}  // namespace vexor
