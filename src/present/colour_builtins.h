// Colour, material and light built-ins: frame colours of visuals and X
// models, mesh colours of parts, the record material_apply hands to a part,
// the hood's colour, and the colour and reach of lights.
#pragma once

#include <cstdint>

#include "core/builtin_abi.h"
#include "platform/rm/frame.h"

namespace vexor {

// Writes one field of an override record from a brain's thousandths: type 0
// diffuse, 1 ambient, 2 emissive, 3 specular (red, green, blue, alpha), 4
// power (red). Other types change nothing.
void material_override_set(rm::MaterialOverride& o, int32_t type, int32_t red, int32_t green, int32_t blue,
                           int32_t alpha);

VEXOR_BUILTIN(builtin_translucent);          // element, flag: flags bit 5 from flag bit 0
VEXOR_BUILTIN(builtin_visual_color_set);     // element, red, green, blue (red -1: mesh colours again)
VEXOR_BUILTIN(builtin_visual_rgba_set);      // element, red, green, blue, alpha
VEXOR_BUILTIN(builtin_3dbg_color_set);       // red, green, blue: both hood meshes
VEXOR_BUILTIN(builtin_background_color);     // element: a BACKGROUND's palette index
VEXOR_BUILTIN(builtin_light_color_set);      // element, red, green, blue
VEXOR_BUILTIN(builtin_light_color_red);      // element
VEXOR_BUILTIN(builtin_light_color_green);    // element
VEXOR_BUILTIN(builtin_light_color_blue);     // element
VEXOR_BUILTIN(builtin_light_intensity);      // element: 0-1024
VEXOR_BUILTIN(builtin_light_intensity_set);  // element, value (low ten bits)
VEXOR_BUILTIN(builtin_material_set);         // type 0-4, red, green, blue, alpha (thousandths)
VEXOR_BUILTIN(builtin_material_apply);       // element: the record onto its current part

}  // namespace vexor
