// Drawing of the frame's screen-text list (print, print_num, colours and
// fonts) into a display surface; the render pass calls it after the 2D
// element layers.
#pragma once

#include "platform/display/surface.h"

namespace vexor {

void draw_screen_texts(display::Surface& target);

}  // namespace vexor
