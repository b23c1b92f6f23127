// Built-ins that change how the whole scene is drawn: fog range and colour,
// the back clip distance, sort modes of the scenes, the device's render
// modes, and the restart of a packaged game.
#pragma once

#include <cstdint>

#include "core/builtin_abi.h"

namespace vexor {

// Fog distances as fog_set stores them (1/512 world unit) from a brain's
// thousandths: the start never lies beyond the end.
struct FogRange {
  int32_t start = 0, end = 0;
};
FogRange fog_range_from_brain(int32_t start, int32_t end);

// A colour as a 16-bit display keeps it, widened back to 0xFFRRGGBB.
uint32_t fog_colour_from_brain(int32_t red, int32_t green, int32_t blue);

// Code with which a run ends when the game asked to be started afresh.
inline constexpr int32_t kExitRestart = -3;

VEXOR_BUILTIN(builtin_fog_set);                // start, end (thousandths of 1/512 unit)
VEXOR_BUILTIN(builtin_fog_start);              // → start × 1000
VEXOR_BUILTIN(builtin_fog_end);                // → end × 1000
VEXOR_BUILTIN(builtin_fog_color_set);          // red, green, blue
VEXOR_BUILTIN(builtin_clip_distance);          // → back clip distance in position units
VEXOR_BUILTIN(builtin_sort_mode_set);          // mode 1-3: main and shadow scenes
VEXOR_BUILTIN(builtin_poly_sort_mode_set);     // flag: translucent faces farthest first
VEXOR_BUILTIN(builtin_specular_set);           // flag: highlights follow the eye point
VEXOR_BUILTIN(builtin_dithering_set);          // flag
VEXOR_BUILTIN(builtin_antialias_set);          // flag
VEXOR_BUILTIN(builtin_state_change_optimize);  // flag
VEXOR_BUILTIN(builtin_reset);                  // packaged games: start afresh

}  // namespace vexor
