// The collision pass of the main loop. The pair tests live with the world
// (world/collision_geometry.h), the channel map with the pair list
// (world/collision_pairs.h).
#pragma once

namespace vexor {

// Once per frame, before the brains: clears the collision bits of every
// element of the project and every pair's frame result, then tests each pair
// whose elements are both on with collisions enabled; a colliding pair ORs
// each element's id into the other's bits and takes its result value.
void collision_pass();

}  // namespace vexor
