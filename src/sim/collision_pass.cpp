#include "sim/collision_pass.h"

#include <algorithm>

#include "core/arena.h"
#include "world/collision_geometry.h"
#include "world/collision_pairs.h"
#include "world/project.h"
#include "world/references.h"

namespace vexor {

void collision_pass() {
  CollisionPairList& list = collision_pairs();
  const int count = std::clamp(list.count, 0, kMaxCollisionPairs);
  // Every element of the project, not only those of the pairs: an element
  // whose last pair was removed would otherwise keep its bits for good.
  const int last = std::clamp(project().last, -1, kMaxElements - 1);
  for (int i = 0; i <= last; ++i) arena().elements[i].collision_bits = 0;
  for (int i = 0; i < count; ++i) {
    CollisionPair& p = list.entries[i];
    p.frame_result = 0;
    if (ElementRecord* e = element_from_ref(p.column_element)) e->collision_bits = 0;
    if (ElementRecord* e = element_from_ref(p.row_element)) e->collision_bits = 0;
  }
  for (int i = 0; i < count; ++i) {
    CollisionPair& p = list.entries[i];
    ElementRecord* a = element_from_ref(p.column_element);
    ElementRecord* b = element_from_ref(p.row_element);
    if (!a || !b || !both_have(*a, *b, flag::kCollidesMask)) continue;
    if (!elements_collide(*a, *b)) continue;
    a->collision_bits |= b->element_id;
    b->collision_bits |= a->element_id;
    p.frame_result = p.result;
  }
}

}  // namespace vexor
