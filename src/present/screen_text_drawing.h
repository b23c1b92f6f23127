// The texts brains print, drawn over the finished 3D picture by the render
// step once per frame, before the flip; and the debug value line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/display/surface.h"

namespace vexor {

// Draws the frame's screen-text list onto `target`, in order: a colour or
// position command sets the current colour or pen, a text or number command
// draws at the pen (which does not move) with its font. The colour starts
// white and the pen at (0, 0); a text is read now, so a string changed after
// `print` shows its new content.
void draw_screen_texts(display::Surface& target);

// When a brain has set a debug value: clears the bottom line of the 640 x 480
// screen space and writes the value there in decimal and hexadecimal.
void draw_debug_line(display::Surface& target);

// Draws `text` in the engine's plain caption face (Arial, 16-pixel cell)
// with its top left at (x, y): captions of the editing tools' pictures.
void draw_caption(display::Surface& target, std::string_view text, int x, int y, uint32_t xrgb);

// Closes every font opened for drawing (end of a run).
void screen_text_fonts_release();

// A `print_num` value as shown: decimals above 0 divide by 10^decimals and
// show that many places; 0 shows the integer; below 0, six places.
std::string format_print_number(int32_t value, int32_t decimals);

}  // namespace vexor
