// Collision queries and switches of brains: the bits the collision pass left,
// the pair results of the frame, the collision flags, a direct test of two
// elements and the channel map. A cloned-model reference (bit 31) or any
// value that is not an element gives 0 or does nothing.
#pragma once

#include "core/builtin_abi.h"

namespace vexor {

VEXOR_BUILTIN(builtin_collision);           // e, mask → collision_bits & mask
VEXOR_BUILTIN(builtin_collision_range);     // first, last, mask → OR of bits first..last, & mask
VEXOR_BUILTIN(builtin_collision_list);      // e, count, step → OR of bits at e + i*step, i = 0..count
VEXOR_BUILTIN(builtin_collision_color);     // value → -1 when a pair's frame result equals it
VEXOR_BUILTIN(builtin_collisions_on);       // e → flags bit 7 set
VEXOR_BUILTIN(builtin_collisions_off);      // e → flags bit 7 cleared
VEXOR_BUILTIN(builtin_box_collisions_on);   // e → flags bit 8 set
VEXOR_BUILTIN(builtin_box_collisions_off);  // e → flags bit 8 cleared
VEXOR_BUILTIN(builtin_collision_check);     // a, b → -1 when they collide now, flags and map aside
VEXOR_BUILTIN(builtin_collision_map);       // a, b → the map code of the pair
VEXOR_BUILTIN(builtin_collision_map_set);   // a, b, code → writes the code and rebuilds the pairs

}  // namespace vexor
