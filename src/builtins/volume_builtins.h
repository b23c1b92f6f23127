// Closed volumes: a ground-map-format element selected as the volume, the
// test whether an element lies inside it, and bouncing or sliding elements
// off its walls by probing eight points around them. A cloned-model
// reference (bit 31) or any value that is not an element gives 0 and does
// nothing; without a selected volume nothing is ever inside.
#pragma once

#include "core/builtin_abi.h"

namespace vexor {

// The `volume_slide` mode that slides along the wall; any other pushes off it.
inline constexpr int32_t kSlideAlongWall = -1;

VEXOR_BUILTIN(builtin_volume_set);      // e (0 for none) → selects the volume
VEXOR_BUILTIN(builtin_inside_volume);   // e → -1 when e's position is inside
VEXOR_BUILTIN(builtin_volume_rebound);  // e, probe, above, below → -1 when e was turned away
VEXOR_BUILTIN(builtin_volume_slide);    // e, probe, above, below, mode → -1 when it acted

}  // namespace vexor
