// counters/default_.pcx: the thirteen glyphs a counter draws (digits 0-9,
// plus, minus, decimal point) from a 5 x 7 font, each in a cell of one
// blank row above and below and one blank column on the right, followed by
// the separator column that closes every glyph.
#include <cstdint>

#include "kitgen.h"

namespace kitgen {

namespace {

constexpr int kGlyphs = 13;
constexpr int kFontWidth = 5;
constexpr int kFontHeight = 7;
constexpr int kCellWidth = kFontWidth + 1;
constexpr int kCellHeight = kFontHeight + 2;

constexpr uint8_t kInk = 2 + 36 * 6 + 6 * 5;  // yellow of the UI palette's cube
constexpr uint8_t kSeparator = 255;

// One row per byte, top first; bit 4 is the leftmost pixel.
constexpr uint8_t kFont[kGlyphs][kFontHeight] = {
    {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E},  // 0
    {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E},  // 1
    {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F},  // 2
    {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E},  // 3
    {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02},  // 4
    {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E},  // 5
    {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E},  // 6
    {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08},  // 7
    {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E},  // 8
    {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C},  // 9
    {0x00, 0x04, 0x04, 0x1F, 0x04, 0x04, 0x00},  // plus
    {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00},  // minus
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C},  // decimal point
};

}  // namespace

Bytes make_default_counter() {
  Image8 image(kGlyphs * (kCellWidth + 1), kCellHeight, 0);
  for (int g = 0; g < kGlyphs; ++g) {
    const int left = g * (kCellWidth + 1);
    for (int row = 0; row < kFontHeight; ++row)
      for (int col = 0; col < kFontWidth; ++col)
        if (kFont[g][row] & (0x10 >> col)) image.at(left + col, row + 1) = kInk;
    // The separator is read in the first row only; the column is drawn
    // whole so the sheet reads as a strip of cells.
    for (int y = 0; y < image.height; ++y) image.at(left + kCellWidth, y) = kSeparator;
  }
  return encode_pcx(image);
}

}  // namespace kitgen
