/*
 * Turns 8-bit canvas indices into device pixels. build_pixel_table fixes one 16-bit value per UI
 * palette index, and convert_canvas copies each canvas row through that table into a surface,
 * widening to 32 bits when the surface is XRGB8888.
 */
#include "ui/pixel_table.h"

#include <cstring>

#include "ui/canvas.h"

namespace vexor::ui {

PixelTable build_pixel_table(PixelLayout layout) {
  PixelTable table{};
  for (int i = 0; i < kUiPaletteSize; ++i) table[i] = device_pixel16(ui_palette()[i], layout);
  return table;
}

uint32_t widen_pixel(uint16_t v, PixelLayout layout) {
  const bool five_five_five = layout.red_shift == 10;
  const uint32_t red8 = ((v >> layout.red_shift) << 3) & 0xFF;
  // 5-6-5 keeps six green bits shifted left 2, while 5-5-5 keeps five shifted left 3; in 5-6-5,
  // 0xFFFF widens to 0xFFF8FCF8.
  const uint32_t green8 = five_five_five ? ((v >> 5) & 31) << 3 : ((v >> 5) & 63) << 2;
  const uint32_t blue8 = (v & 31) << 3;
  return 0xFF000000u | red8 << 16 | green8 << 8 | blue8;
}

CanvasOffset canvas_offset(int surface_width, int surface_height) {
  // An 800 x 600 surface puts the canvas at (80, 60).
  return {(surface_width - kCanvasWidth) / 2, (surface_height - kCanvasHeight) / 2};
}

void convert_canvas(const uint8_t* canvas_pixels, const PixelTable& table, PixelLayout layout,
                    display::Surface& target) {
  // Nothing is drawn on a surface smaller than the canvas.
  if (target.width() < kCanvasWidth || target.height() < kCanvasHeight) return;
  const CanvasOffset at = canvas_offset(target.width(), target.height());
  const bool wide = target.format() == display::PixelFormat::kXrgb8888;
  std::array<uint32_t, kUiPaletteSize> wide_table{};
  // Widening is done once per palette index, not once per pixel.
  if (wide)
    for (int i = 0; i < kUiPaletteSize; ++i) wide_table[i] = widen_pixel(table[i], layout);
  for (int y = 0; y < kCanvasHeight; ++y) {
    const uint8_t* src = canvas_pixels + y * kCanvasWidth;
    uint8_t* row = target.row(at.y + y);
    if (wide) {
      uint32_t* dst = reinterpret_cast<uint32_t*>(row) + at.x;
      for (int x = 0; x < kCanvasWidth; ++x) dst[x] = wide_table[src[x]];
    } else {
      uint16_t* dst = reinterpret_cast<uint16_t*>(row) + at.x;
      for (int x = 0; x < kCanvasWidth; ++x) dst[x] = table[src[x]];
    }
  }
}

}  // namespace vexor::ui
