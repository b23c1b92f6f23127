// Picking: which element or X object lies under the mouse, seen through
// every camera that is on and visible; the pick of the last mouse click,
// polled by the element update; rays cast from an element; and the screen
// tests of sprites and counters under the mouse.
#pragma once

#include <cstdint>

#include "core/builtin_abi.h"
#include "platform/rm/math.h"

namespace vexor {

struct PickState {
  int32_t clicked = 0;     // what the last click picked (element or X object), 0 for nothing
  rm::Vec3 point;          // scene-space point of the last pick that hit
  int32_t buttons = 0;     // mouse buttons at the last poll, to see a press
};
PickState& pick_state();

// The element or X object under the mouse: the nearest pick of the first
// camera (on, visible, its viewport under the mouse) whose ray meets
// something. With `only` non-zero, only picks through that element's or X
// object's frame count, and `only` is what is found. 0 for nothing.
int32_t mouse_pick(int32_t only);

// The element update's poll: a press of the left button while a brain uses
// visual_picked records what the click picked.
void pick_poll();

// Bound on the w that sprite_3d_pos returns, in world units: as test and as
// replacement, so that w x 512000 fits in 32 bits.
inline constexpr float kSpriteDepthLimit = 4194;

VEXOR_BUILTIN(builtin_visual_picked);         // element: -1 when the last click picked it
VEXOR_BUILTIN(builtin_visual_picked_get);     // the element or X object under the mouse
VEXOR_BUILTIN(builtin_visual_picked_get_ex);  // element or X object: itself when under the mouse
VEXOR_BUILTIN(builtin_visual_ray);            // element, marker: what its facing ray meets first
VEXOR_BUILTIN(builtin_x_picked);              // X object: -1 when under the mouse
VEXOR_BUILTIN(builtin_x_pick_pt);             // axis: the last pick point x 512000
VEXOR_BUILTIN(builtin_sprite_3d_pos);         // element, sprite, dx, dy, camera: returns w x 512000
VEXOR_BUILTIN(builtin_sprite_picked);         // element: -1 when the mouse is on a drawn pixel
VEXOR_BUILTIN(builtin_counter_picked);        // element: -1 when the mouse is on a shown glyph
VEXOR_BUILTIN(builtin_camera_fov);            // camera: its field-of-view value
VEXOR_BUILTIN(builtin_camera_fov_set);        // camera, lens: the viewport's field

}  // namespace vexor
