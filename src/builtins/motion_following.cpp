/*
 * Implements the following and attaching built-ins. Each one moves, copies or derives an element's
 * position, velocity or rotation from another element. Each returns 0, and changes nothing when
 * either handle fails to resolve. Arithmetic goes through the wrapping motion helpers.
 * Parent-relative offsets are turned into world space with `rotate_pair` or `orient`.
 */
#include "builtins/motion_following.h"

#include "builtins/builtin_args.h"
#include "builtins/motion_vector.h"
#include "fixed/trig.h"
#include "world/element_types.h"
#include "world/references.h"

namespace vexor {

using namespace motion;

VEXOR_BUILTIN(builtin_follow) {
  ElementRecord* e = element_arg(a1);
  ElementRecord* target = element_arg(a2);
  if (!e || !target) return 0;
  const int32_t height = a3, distance = a4, factor = a5;
  int32_t ox = 0, oz = distance;
  // The offset (0, distance) is rotated by the target's y rotation only.
  rotate_pair(ox, oz, target->rotation_y);
  const int32_t point[3] = {add32(target->position_x, ox), add32(target->position_y, height),
                            add32(target->position_z, oz)};
  // The loop indexes x, y and z as consecutive integers starting at `position_x`.
  int32_t* p = &e->position_x;
  for (int axis = 0; axis < 3; ++axis) {
    // Each axis moves (gap >> 9) × factor × 4, which is about factor / 128 of the gap. For
    // example, a gap of 5120 with factor 32 moves 1280, a quarter of the gap.
    p[axis] = add32(p[axis], mul32(mul32(sub32(point[axis], p[axis]) >> 9, factor), 4));
  }
  return 0;
}

VEXOR_BUILTIN(builtin_join) {
  ElementRecord* from = element_arg(a1);
  ElementRecord* to = element_arg(a2);
  if (!from || !to) return 0;
  // Position, rotation, velocity and spin are twelve consecutive integers.
  for (int i = 0; i < 12; ++i) to->ints()[field::kPositionX + i] = from->ints()[field::kPositionX + i];
  // The offset is copied only from a source that has one and is not a camera. Otherwise the
  // destination's offset and flag are left as they were.
  if ((from->flags & flag::kRotationOffset) && current_kind(*from) != kind::kCamera) {
    to->rotation_offset_x = from->rotation_offset_x;
    to->rotation_offset_y = from->rotation_offset_y;
    to->rotation_offset_z = from->rotation_offset_z;
    to->flags |= flag::kRotationOffset;
  }
  return 0;
}

VEXOR_BUILTIN(builtin_join_pos) {
  ElementRecord* from = element_arg(a1);
  ElementRecord* to = element_arg(a2);
  if (!from || !to) return 0;
  position_store(*to, position_of(*from));
  velocity_store(*to, velocity_of(*from));
  return 0;
}

VEXOR_BUILTIN(builtin_child_pos) {
  ElementRecord* e = element_arg(a1);
  ElementRecord* parent = element_arg(a2);
  if (!e || !parent) return 0;
  // The local offset (x, y, z) is rotated by the parent's orientation and added to the parent's
  // position.
  position_store(*e, add(position_of(*parent), orient({a3, a4, a5}, *parent)));
  return 0;
}

VEXOR_BUILTIN(builtin_child_rot) {
  ElementRecord* e = element_arg(a1);
  ElementRecord* parent = element_arg(a2);
  if (!e || !parent) return 0;
  e->rotation_x = parent->rotation_x;
  e->rotation_y = parent->rotation_y;
  e->rotation_z = parent->rotation_z;
  e->rotation_offset_x = a3;
  e->rotation_offset_y = a4;
  e->rotation_offset_z = a5;
  // Setting the flag marks the three offsets just stored as in use.
  e->flags |= flag::kRotationOffset;
  return 0;
}

}  // namespace vexor
