// The collision pass of the main loop, the tests it is made of, and the
// upkeep of the collision channel map (insertion, deletion, row copies) with
// the pair list's room of kMaxCollisionPairs enforced.
//
// Positions are in position units (512 per thousandth); radii, areas and the
// distance of the pass are in thousandths.
#pragma once

#include <array>
#include <cstdint>

#include "world/element_record.h"

namespace vexor {

// Once per frame, before the brains: clears the collision bits of every
// element of the project and every pair's frame result, then tests each pair
// whose elements are both on with collisions enabled; a colliding pair ORs
// each element's id into the other's bits and takes its result value.
void collision_pass();

// Steps 3-6 of the pass for two elements, flags and map aside: the reach
// (radii, or box radii when both have box collisions), the axis test (equality
// rejects), the distance test and, with box collisions, the footprint test.
bool elements_collide(const ElementRecord& a, const ElementRecord& b);

// Distance of two positions in thousandths through the integer square root;
// 0x7FFFFFFF when the sum of squares does not fit 32 unsigned bits.
int32_t collision_distance(const ElementRecord& a, const ElementRecord& b);

// The footprint test of box collisions: overlapping vertical ranges, and a
// corner of either turned footprint inside the other (edges included).
bool footprints_touch(const ElementRecord& a, const ElementRecord& b);

// --- channel map upkeep ------------------------------------------------------
// None of these rebuild the pair list; callers that change the map of a
// loaded project call collision_pairs_build afterwards (the setter does).

// Non-zero cells above the diagonal among elements 0..last.
int collision_map_pair_count(int last);

// Writes the code of the pair (a, b) (row = the smaller index) and rebuilds
// the pair list for 0..last. Refused (false, nothing changed) for codes above
// 11, a == b, indices outside 0..last, and a change that would enable more
// pairs than the list holds.
bool collision_map_write(int a, int b, uint8_t code, int last);

// A row copied out and back when an element is moved. Putting a row back is
// refused (false, nothing changed) when it would enable more pairs among
// 0..last than the list holds.
using CollisionMapRow = std::array<uint8_t, 256>;
CollisionMapRow collision_map_row(int r);
bool collision_map_row_restore(int r, const CollisionMapRow& row, int last);

}  // namespace vexor
