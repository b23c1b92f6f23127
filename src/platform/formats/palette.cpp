/*
 * Builds the UI palette once at compile time, and maps colours into it and into 16-bit device
 * values by arithmetic rather than by searching a table.
 */
#include "platform/formats/palette.h"

namespace vexor {

namespace {

constexpr uint8_t kCubeRed[7] = {0x10, 0x30, 0x50, 0x90, 0xB0, 0xD0, 0xF0};
constexpr uint8_t kCubeGreenBlue[6] = {0x10, 0x50, 0x70, 0x90, 0xD0, 0xF0};

constexpr std::array<Rgb, kUiPaletteSize> make_ui_palette() {
  std::array<Rgb, kUiPaletteSize> p{};
  p[0] = {0, 0, 0};
  p[1] = {8, 8, 8};
  // Entry 2 + 36r + 6g + b; the last one, r 6 g 5 b 5, is 253.
  for (int r = 0; r < 7; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b)
        p[2 + 36 * r + 6 * g + b] = {kCubeRed[r], kCubeGreenBlue[g], kCubeGreenBlue[b]};
  p[254] = {0xF8, 0xF8, 0xF8};
  p[255] = {0xFF, 0xFF, 0xFF};
  return p;
}

constexpr std::array<Rgb, kUiPaletteSize> kUiPalette = make_ui_palette();

}  // namespace

const std::array<Rgb, kUiPaletteSize>& ui_palette() { return kUiPalette; }

uint8_t ui_palette_index(Rgb colour) {
  const int r = colour.r, g = colour.g, b = colour.b;
  if (r < 16 && r + g < 32 && r + g + b < 48) return r + g + b > 23 ? 1 : 0;
  if (r <= 240 || r + g <= 480 || r + g + b <= 720)
    return static_cast<uint8_t>(((r * 1792) >> 16) * 36 + ((g * 1536) >> 16) * 6 +
                                ((b * 1536) >> 16) + 2);
  return r + g + b < 745 ? 254 : 255;
}

uint16_t device_pixel16(Rgb colour, PixelLayout layout) {
  // A red shift of 10 means five green bits, so green is divided by 8 like the other channels.
  const int green_div = layout.red_shift == 10 ? 8 : 4;
  return static_cast<uint16_t>((colour.r / 8) << layout.red_shift |
                               (colour.g / green_div) << layout.green_shift |
                               (colour.b / 8) << layout.blue_shift);
}

}  // namespace vexor
