/*
 * Keeps one process-wide GroundState and gets an element's ground map from its current frame's
 * object; empty when either lookup fails.
 */
#include "world/ground_state.h"

#include "world/references.h"

namespace vexor {

GroundState& ground_state() {
  static GroundState state;
  return state;
}

GroundMapView element_ground_map(int32_t ref) {
  const ElementRecord* e = element_from_ref(ref);
  if (!e) return {};
  const ObjectRecord* o = object_from_ref(e->current_frame);
  return o ? ground_map_of(*o) : GroundMapView{};
}

}  // namespace vexor
