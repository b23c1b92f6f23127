// Flat-shape objects: the object's 32-bit image as a decal texture, which
// always faces the camera, in a frame under the overlay scene.
#pragma once

#include "core/element_record.h"
#include "platform/rm/texture.h"

namespace vexor {

// A decal is this many times smaller, in world units, than its image is
// wide in texels, until the render step sizes it from the element's scale.
inline constexpr int kDecalTexelsPerUnit = 5;

// The decal texture of a flat-shape record: its image of width x height
// texels (width a power of two), black texels transparent, the image's
// centre on the frame's origin. Null when the record's image is unusable.
rm::TexturePtr flat_shape_texture(const ObjectRecord& o);

// Builds flat-shape object `object` into the scene.
void build_flat_shape(int object);

}  // namespace vexor
