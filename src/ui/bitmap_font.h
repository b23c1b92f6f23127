// The 1-bit bitmap fonts `font.fnt` (proportional) and `font8.fnt` (8-pixel
// cells): the file layout, a checked parser and the font in use. Every
// field of a file is untrusted; a file that does not hold together is
// refused as a whole with a message saying why.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vexor::ui {

namespace font_file {
inline constexpr size_t kWidthMode = 37;
inline constexpr size_t kLineGap = 38;
inline constexpr size_t kWidths = 39;
inline constexpr size_t kPositions = 295;
inline constexpr size_t kHeight = 809;
inline constexpr size_t kStride = 811;
inline constexpr size_t kSpacing = 815;
inline constexpr size_t kSpaceWidth = 817;
inline constexpr size_t kMetricA = 819;
inline constexpr size_t kMetricB = 1843;
inline constexpr size_t kStrip = 2867;
inline constexpr size_t kStripMaxBytes = 6000;
inline constexpr int kMaxGlyphWidth = 24;
inline constexpr uint8_t kProportional = 0;
inline constexpr uint8_t kFixedCells = 255;
}  // namespace font_file

struct BitmapFont {
  uint8_t width_mode = font_file::kProportional;
  int line_gap = 1;
  std::array<uint8_t, 256> widths{};
  std::array<uint16_t, 256> positions{};  // bit offset of each glyph's first column
  int height = 0;
  int stride = 0;
  int spacing = 0;
  int space_width = 0;
  std::array<int32_t, 256> metric_a{};
  std::array<int32_t, 256> metric_b{};
  std::vector<uint8_t> strip;  // height rows of stride bytes
  bool loaded = false;

  // Ink of glyph k at (column, row); false outside the glyph.
  bool ink(int k, int column, int row) const;
};

// Parses a font file; `small` gives the line gap and letter spacing of
// font8.fnt, else those of font.fnt. False with the reason in `error`.
bool parse_font(std::span<const uint8_t> file, bool small, BitmapFont* out, std::string* error);

// The font in use.
BitmapFont& current_font();

// Loads font8.fnt (small) or font.fnt from the data folder into the font in
// use; false with a message naming the file when it is missing or damaged
// (the font in use is then left as it was).
bool font_load(bool small, std::string* error = nullptr);

}  // namespace vexor::ui
