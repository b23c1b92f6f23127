// Cameras of the scene: a frame under the main scene and a viewport on the
// display for every camera object, sized from the camera data block of its
// aspect (a rectangle of a 640 x 480 screen and a lens length).
#pragma once

#include <cstdint>

#include "core/element_record.h"
#include "platform/display/surface.h"

namespace vexor {

// Integers of the camera data block.
namespace camera_data {
inline constexpr int kLeft = 0, kTop = 1, kWidth = 2, kHeight = 5, kRight = 8, kBottom = 9;
inline constexpr int kLens = 12;  // negative: minus the lens length in pixels
}  // namespace camera_data

// The project's front value (hundredths of a world unit) for viewports: a
// value outside 1-100 is stored back into the project as 100 first.
int32_t checked_front_value();

// Makes the frame and viewport of every camera object.
void build_cameras();

// The camera data block of a camera object, or null when the record has none.
const int32_t* camera_block(const ObjectRecord& o);

// A camera's rectangle for the display mode: left, top, right + 1 and
// bottom + 1 of its data, each scaled by `percent`.
display::Rect camera_fill_rect(const int32_t* block, int32_t percent);

}  // namespace vexor
