// The ground and volume that the ground built-ins work on, and the factor of
// the spin that glancing contacts give. Process state: the initialisation
// pass selects the project's ground and resets the rest.
#pragma once

#include <cstdint>

#include "world/ground_query.h"

namespace vexor {

inline constexpr int32_t kDefaultReboundFactor = 250;

struct GroundState {
  int32_t ground = 0;  // element reference of the selected ground map, 0 for none
  int32_t volume = 0;  // element reference of the selected volume, 0 for none
  int32_t rebound_factor = kDefaultReboundFactor;
};

GroundState& ground_state();

// The map held by the current object of the element `ref` names; empty for
// 0, for anything that is not an element and for elements whose current
// object is not a ground map.
GroundMapView element_ground_map(int32_t ref);

inline GroundMapView selected_ground() { return element_ground_map(ground_state().ground); }
inline GroundMapView selected_volume() { return element_ground_map(ground_state().volume); }

}  // namespace vexor
