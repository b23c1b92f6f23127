/*
 * Maps the display mode to the percentage by which 640 × 480 rectangles are scaled, and widens
 * 5-6-5 device values to 0x00RRGGBB.
 */
#include "present/display_geometry.h"

#include "core/engine_state.h"
#include "platform/formats/palette.h"

namespace vexor {

int32_t display_scale_percent(const display::DisplayMode& mode) {
  switch (mode.width) {
    case 800: return 125;
    case 1024: return 160;
    default: return 100;
  }
}

int32_t display_scale_percent() {
  const EngineState& s = engine();
  return s.display ? display_scale_percent(s.display->mode()) : 100;
}

uint32_t device_value_xrgb(uint16_t v) {
  // Full red 0xF800 gives 0xF80000, since 31 << 3 is 248, not 255.
  const uint32_t r = ((v >> 11) << 3) & 0xFF, g = ((v >> 5) & 63) << 2, b = (v & 31) << 3;
  return r << 16 | g << 8 | b;
}

uint32_t ui_index_xrgb(uint8_t index) { return device_value_xrgb(device_pixel16(ui_palette()[index], {})); }

}  // namespace vexor
