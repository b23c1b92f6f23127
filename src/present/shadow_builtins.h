// Shadow built-ins. Planar shadows: an element's part casts its meshes onto
// one plane from a light. Volume shadows: an occluder's part, lit from a
// light element, adds plane groups to the plane list; a receiver's part then
// gets shadow copies of its meshes clipped to those groups, drawn darkened
// by the volume-shadow material in the render pass's shadow pass.
#pragma once

#include "core/builtin_abi.h"

namespace vexor {

VEXOR_BUILTIN(builtin_shadow_location_set);     // x, y, z: a point of the planar-shadow plane
VEXOR_BUILTIN(builtin_shadow_orientation_set);  // x, y, z: its normal, each & 0x3FF in 1024ths
VEXOR_BUILTIN(builtin_shadow_add);              // element, light
VEXOR_BUILTIN(builtin_v_shadow_volume_add);     // occluder, mode 0-3, light
VEXOR_BUILTIN(builtin_v_shadow_volume_reset);   // empties the plane list
VEXOR_BUILTIN(builtin_v_shadow_create);         // receiver
VEXOR_BUILTIN(builtin_v_shadow_update);         // receiver: its shadow frames put back on it now
VEXOR_BUILTIN(builtin_v_shadow_delete);         // every volume-shadow frame
VEXOR_BUILTIN(builtin_v_shadow_factor);         // depth 1-1000 (thousandths), multi-layer flag
VEXOR_BUILTIN(builtin_v_shadow_set);            // type 0-4, red, green, blue, alpha (thousandths)

}  // namespace vexor
