// Device pixel values of the 256 UI palette indices, and the canvas copied
// through them into a display surface, centred in the larger modes.
#pragma once

#include <array>
#include <cstdint>

#include "platform/display/surface.h"
#include "platform/formats/palette.h"

namespace vexor::ui {

using PixelTable = std::array<uint16_t, kUiPaletteSize>;

// 16-bit entries for the layout: 5-6-5, or 5-5-5 when the red shift is 10.
PixelTable build_pixel_table(PixelLayout layout);

// A 16-bit entry widened to a 32-bit pixel (0xFF000000 | R << 16 | G << 8 | B).
uint32_t widen_pixel(uint16_t value, PixelLayout layout);

// Where the 640 x 480 canvas lands in a surface of this size.
struct CanvasOffset {
  int x = 0, y = 0;
};
CanvasOffset canvas_offset(int surface_width, int surface_height);

// Copies every canvas pixel through the table into the surface (16 or 32
// bits), centred; the rest of the surface is left alone.
void convert_canvas(const uint8_t* canvas_pixels, const PixelTable& table, PixelLayout layout,
                    display::Surface& target);

}  // namespace vexor::ui
