/*
 * Answers brains' collision questions from the element table: the bits the collision pass left,
 * the frame's pair list, a direct geometry test and the pair map. It also flips the two collision
 * flag bits. Each element argument passes element_arg before its index is used, so table reads
 * come only from accepted references.
 */
#include "builtins/collision_builtins.h"

#include <algorithm>

#include "builtins/builtin_args.h"
#include "core/arena.h"
#include "world/collision_geometry.h"
#include "world/collision_pairs.h"
#include "world/element_types.h"
#include "world/references.h"

namespace vexor {
namespace {

// `collision_list` is called with three values; its mask is all bits.
constexpr int32_t kListMask = -1;

void flags_change(int32_t ref, int32_t bit, bool on) {
  ElementRecord* e = element_arg(ref);
  if (!e) return;
  e->flags = on ? (e->flags | bit) : (e->flags & ~bit);
}

// Objects whose elements can be given a collision code by a brain.
bool code_settable(const ElementRecord& e) {
  // Decided by the element's current kind; collision_map_set ignores a pair with any other kind.
  int32_t k = current_kind(e);
  return k == kind::kCamera || k == kind::kFlatShape || k == kind::kVisual || k == kind::kModel;
}

}  // namespace

VEXOR_BUILTIN(builtin_collision) {
  ElementRecord* e = element_arg(a1);
  return e ? e->collision_bits & a2 : 0;
}

VEXOR_BUILTIN(builtin_collision_range) {
  if (!element_arg(a1) || !element_arg(a2)) return 0;
  int32_t bits = 0;
  // Both ends are inclusive; when a2 names an element before a1, the loop never runs and the
  // result is 0.
  for (int i = element_index(a1); i <= element_index(a2); ++i) bits |= arena().elements[i].collision_bits;
  return bits & a3;
}

VEXOR_BUILTIN(builtin_collision_list) {
  // A step of 0 would revisit the first element forever, so it gives 0 at once.
  if (!element_arg(a1) || a3 == 0) return 0;
  const int64_t first = element_index(a1), last = last_element_index();
  int32_t bits = 0;
  // The index moves monotonically, so the loop stops within 256 turns.
  for (int64_t i = 0; i <= a2; ++i) {
    // The count is inclusive, so count 2 and step 3 from element 10 OR elements 10, 13 and 16; a
    // negative step walks down until it goes below 0.
    int64_t index = first + i * a3;
    if (index < 0 || index > last) break;
    bits |= arena().elements[index].collision_bits;
  }
  return bits & kListMask;
}

VEXOR_BUILTIN(builtin_collision_color) {
  const CollisionPairList& list = collision_pairs();
  // Clamped so a corrupt count never reads past the entries array.
  const int count = std::clamp(list.count, 0, kMaxCollisionPairs);
  for (int i = 0; i < count; ++i)
    if (list.entries[i].frame_result == a1) return -1;
  return 0;
}

VEXOR_BUILTIN(builtin_collisions_on) {
  flags_change(a1, flag::kCollisions, true);
  return 0;
}

VEXOR_BUILTIN(builtin_collisions_off) {
  flags_change(a1, flag::kCollisions, false);
  return 0;
}

VEXOR_BUILTIN(builtin_box_collisions_on) {
  flags_change(a1, flag::kBoxCollisions, true);
  return 0;
}

VEXOR_BUILTIN(builtin_box_collisions_off) {
  flags_change(a1, flag::kBoxCollisions, false);
  return 0;
}

VEXOR_BUILTIN(builtin_collision_check) {
  ElementRecord* a = element_arg(a1);
  ElementRecord* b = element_arg(a2);
  return a && b && elements_collide(*a, *b) ? -1 : 0;
}

VEXOR_BUILTIN(builtin_collision_map) {
  if (!element_arg(a1) || !element_arg(a2)) return 0;
  const int i = element_index(a1), j = element_index(a2);
  // The map is a 256 by 256 table, read with the lower index as row, so (a, b) and (b, a) give the
  // same code.
  return arena().collision_map[std::min(i, j) * 256 + std::max(i, j)];
}

VEXOR_BUILTIN(builtin_collision_map_set) {
  ElementRecord* a = element_arg(a1);
  ElementRecord* b = element_arg(a2);
  if (!a || !b || !code_settable(*a) || !code_settable(*b)) return 0;
  // Only codes 0 to 11 are written; any other code is ignored.
  if (a3 < 0 || a3 > 11) return 0;
  collision_map_write(element_index(a1), element_index(a2), static_cast<uint8_t>(a3), last_element_index());
  return 0;
}

}  // namespace vexor
