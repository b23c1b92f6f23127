// How the 640 x 480 screen coordinates of cameras, sprites and backgrounds
// meet the display mode, and the colours the 2D layers put on its surfaces.
#pragma once

#include <cstdint>

#include "platform/display/display.h"
#include "platform/display/surface.h"

namespace vexor {

// Screen rectangles are given for 640 x 480 and scaled by this many percent:
// 100 at 640 x 480, 125 at 800 x 600, 160 at 1024 x 768 (100 without a display).
int32_t display_scale_percent();
int32_t display_scale_percent(const display::DisplayMode& mode);

// A 16-bit device value (5-6-5) as the display shows it, 0x00RRGGBB: in the
// 16-bit modes exactly that value; in the 32-bit modes each channel is
// widened by shifting alone, without repeating its high bits.
uint32_t device_value_xrgb(uint16_t value);

// The display colour of a UI palette index: its 5-6-5 device value, widened
// as above.
uint32_t ui_index_xrgb(uint8_t index);

}  // namespace vexor
