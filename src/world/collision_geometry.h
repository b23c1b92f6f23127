// The tests the collision pass is made of, for two elements: reach, axis,
// distance and, with box collisions, the footprints. Brains reach them
// through the collision built-ins as well.
//
// Positions are in position units (512 per thousandth); radii, areas and the
// distance are in thousandths.
#pragma once

#include <cstdint>

#include "core/element_record.h"

namespace vexor {

// Both elements have every bit of `bits` in their flags.
bool both_have(const ElementRecord& a, const ElementRecord& b, int32_t bits);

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

}  // namespace vexor
