// Lights of the scene: one light on a frame under the main scene for every
// element whose current object is a light.
#pragma once

#include <cstdint>

#include "platform/rm/light.h"

namespace vexor {

// Light settings of a light object (kind, 0xRRGGBB colour, attenuation code).
rm::Light light_from_settings(int32_t kind, int32_t colour, int32_t attenuation);

void build_lights();

}  // namespace vexor
