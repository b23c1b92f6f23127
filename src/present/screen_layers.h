// The 2D element layers, drawn straight into the display's back buffer:
// FRAME images and BACKGROUND and camera fills before the 3D pass, COUNTER
// digits and SPRITE spans after it. Every record and every address in it is
// checked before it is read; a record that does not hold what its kind
// promises draws nothing.
#pragma once

#include <cstdint>

#include "core/element_record.h"
#include "platform/display/surface.h"

namespace vexor {

// A FRAME image (".f3d"): its run-length coded 640 x 480 picture drawn over
// the whole of a 16-bit surface of that size. False when nothing was drawn.
bool draw_frame_image(display::Surface& target, const ObjectRecord& frame);

// A BACKGROUND element fills its `area` rectangle (right and bottom
// inclusive) with the display colour of its object's UI palette index.
void fill_background(display::Surface& target, const ElementRecord& e);

// A camera's rectangle, scaled by `percent`, filled with `xrgb`.
void fill_camera_rect(display::Surface& target, const ObjectRecord& camera, int32_t percent, uint32_t xrgb);

// A COUNTER element: `credits` in the digits of its glyph image at
// (position_x, position_y), from the divisor in `area` 0, with the point
// after the digit of divisor `area` 1 and a sign first when `area` 2 is set.
void draw_counter(const display::LockedSurface& target, const ElementRecord& e);

// A SPRITE element: its spans at (position_x, position_y), clipped to its
// `area` rectangle when it has one and to the surface; a translucent one
// averages each pixel with what is there.
void draw_sprite(const display::LockedSurface& target, const ElementRecord& e);

// Hit tests that follow the drawing above on a surface of width x height:
// (x, y) is a pixel the sprite draws, or lies in the rectangle of a glyph
// the counter shows (its ground pixels included).
bool sprite_pixel_at(const ElementRecord& e, int width, int height, int x, int y);
bool counter_glyph_at(const ElementRecord& e, int width, int height, int x, int y);

// Every drawn counter and sprite of elements 0..last in element order, the
// back buffer locked once. `frame_number` makes the editor's selected sprite
// blink: it is left out on odd frames.
void draw_counters_and_sprites(display::Surface& target, int last, int selected_sprite, int64_t frame_number);

}  // namespace vexor
