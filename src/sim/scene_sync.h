// Scene synchronisation, the first half of every render step: the 2D fills
// that lie under the 3D pass (FRAME images, BACKGROUND and camera fills),
// then every 3D object hidden and the current object of every drawn element
// placed from its record and shown.
#pragma once

#include <cstdint>

#include "core/element_record.h"
#include "platform/rm/math.h"

namespace vexor {

void scene_sync();

// Direction (local +z) and up (local +y) of an element in 16.16 fixed point,
// turned by the rotation offset first when flag bit 3 is set, then by the
// rotation, each about x, then z, then y, with the sine table.
struct FixedOrientation {
  int32_t direction[3];
  int32_t up[3];
};
FixedOrientation fixed_orientation(const ElementRecord& e);

// The same turn as a quaternion, for frames that carry a scale too.
rm::Quat element_quaternion(const ElementRecord& e);



}  // namespace vexor
