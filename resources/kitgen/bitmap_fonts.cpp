// font.fnt from Liberation Sans, font8.fnt from Liberation Mono, both
// rendered monochrome by FreeType at a fixed pixel size.
#include "bitmap_fonts.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdio>

namespace kitgen {

namespace {

// A face missing from this folder leaves the set unfilled, with height 0.
constexpr const char* kFontFolder = "/usr/share/fonts/truetype/liberation/";

// baseline is the row of the height-row grid that FreeType's baseline is placed on.
struct FontRecipe {
  const char* file;
  int pixel_size;
  int height;    // rows of every glyph
  int baseline;  // row of the baseline from the top
};
constexpr FontRecipe kProportional{"LiberationSans-Regular.ttf", 13, 14, 11};
constexpr FontRecipe kSmall{"LiberationMono-Regular.ttf", 10, 9, 7};

// Proportional glyph widths are clamped to this.
constexpr int kMaxWidth = 24;
// Small-font cell width, also used as its space width and as the width of its codes without
// glyphs.
constexpr int kCell = 8;

// Character codes with glyphs: printable ASCII and Latin-1.
bool has_glyph(int k) { return (k > 32 && k < 127) || k > 160; }

}  // namespace

// Loads the face, renders codes 0 to 255 monochrome and copies each bitmap into a width by height
// grid whose baseline row is the recipe's.
GlyphSet rasterise_font(bool small) {
  const FontRecipe& r = small ? kSmall : kProportional;
  GlyphSet set;
  FT_Library library;
  // Any setup failure returns the default set: widths 0, empty ink, height 0.
  if (FT_Init_FreeType(&library)) return set;
  const std::string path = std::string(kFontFolder) + r.file;
  FT_Face face;
  if (FT_New_Face(library, path.c_str(), 0, &face)) {
    std::fprintf(stderr, "vexor_kitgen: cannot open %s (Debian package fonts-liberation)\n", path.c_str());
    FT_Done_FreeType(library);
    return set;
  }
  FT_Set_Pixel_Sizes(face, 0, r.pixel_size);
  set.fixed_cells = small;
  set.height = r.height;
  set.source = r.file;
  if (!FT_Load_Char(face, ' ', FT_LOAD_DEFAULT | FT_LOAD_TARGET_MONO))
    set.space_width = small ? kCell : static_cast<int>((face->glyph->advance.x + 32) >> 6);
  for (int k = 0; k < 256; ++k) {
    if (!has_glyph(k)) {
      if (small) set.widths[k] = kCell;
      // In the proportional font these codes keep width 0 and so an empty grid.
      set.ink[k].assign(size_t(set.widths[k]) * r.height, false);
      continue;
    }
    if (FT_Load_Char(face, static_cast<FT_ULong>(k), FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME))
      continue;
    const FT_GlyphSlot g = face->glyph;
    const FT_Bitmap& bm = g->bitmap;
    // A negative left bearing is clamped so ink starts at column 0.
    const int left = std::max(0, static_cast<int>(g->bitmap_left));
    const int advance = static_cast<int>((g->advance.x + 32) >> 6);
    // The engine adds two pixels of letter spacing after each glyph.
    int width = small ? kCell : std::max(left + static_cast<int>(bm.width), advance - 2);
    width = std::clamp(width, 1, kMaxWidth);
    set.widths[k] = width;
    std::vector<bool>& ink = set.ink[k];
    ink.assign(size_t(width) * r.height, false);
    for (unsigned row = 0; row < bm.rows; ++row) {
      // Baseline 11 and bitmap_top 9 put bitmap row 0 on grid row 2; rows outside the grid are
      // dropped.
      const int y = r.baseline - g->bitmap_top + static_cast<int>(row);
      if (y < 0 || y >= r.height) continue;
      const unsigned char* bits = bm.buffer + static_cast<ptrdiff_t>(row) * bm.pitch;
      for (unsigned col = 0; col < bm.width; ++col) {
        const int x = left + static_cast<int>(col);
        // Mono bitmaps pack 8 pixels per byte, leftmost in the high bit; columns past the width
        // are cut.
        if (x < width && (bits[col >> 3] & (0x80 >> (col & 7)))) ink[size_t(y) * width + x] = true;
      }
    }
  }
  FT_Done_Face(face);
  FT_Done_FreeType(library);
  return set;
}

Bytes encode_font(const GlyphSet& glyphs) {
  // Fixed byte offsets: 256 widths, 256 16-bit strip positions, height, stride, spacing, space
  // width, two 256-entry 32-bit metric tables, then the bit strip.
  constexpr size_t kWidths = 39, kPositions = 295, kHeight = 809, kStride = 811, kSpacing = 815,
                   kSpaceWidth = 817, kMetricA = 819, kMetricB = 1843, kStrip = 2867;
  // Each glyph's first strip column is the sum of the widths before it.
  std::array<int, 256> position{};
  int bits = 0;
  for (int k = 0; k < 256; ++k) {
    position[k] = bits;
    bits += glyphs.widths[k];
  }
  // Four spare bytes at the end of every row, so a 32-bit read of the last
  // glyph stays inside the row.
  const int stride = (bits + 7) / 8 + 4;
  // One strip row per glyph row, stride bytes each, glyphs side by side.
  Bytes out(kStrip + size_t(stride) * glyphs.height, 0);
  out[37] = glyphs.fixed_cells ? 255 : 0;
  out[38] = glyphs.fixed_cells ? 2 : 1;
  auto put16 = [&out](size_t at, int v) {
    out[at] = static_cast<uint8_t>(v);
    out[at + 1] = static_cast<uint8_t>(v >> 8);
  };
  auto put32 = [&out](size_t at, int v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
  };
  for (int k = 0; k < 256; ++k) {
    out[kWidths + k] = static_cast<uint8_t>(glyphs.widths[k]);
    put16(kPositions + 2 * k, position[k]);
    put32(kMetricA + 4 * k, 0);  // no left bearing: the metrics give the width table's widths
    put32(kMetricB + 4 * k, glyphs.widths[k]);
  }
  put16(kHeight, glyphs.height);
  put16(kStride, stride);
  // The 2 matches the two pixels rasterise_font takes from each advance.
  put16(kSpacing, glyphs.fixed_cells ? 0 : 2);
  put16(kSpaceWidth, glyphs.space_width);
  for (int k = 0; k < 256; ++k)
    for (int row = 0; row < glyphs.height; ++row)
      for (int col = 0; col < glyphs.widths[k]; ++col)
        if (glyphs.ink[k][size_t(row) * glyphs.widths[k] + col]) {
          // Glyphs share bytes MSB first: position 10 puts column 0 in byte 1 under mask 0x20.
          const int bit = position[k] + col;
          out[kStrip + size_t(row) * stride + size_t(bit >> 3)] |= static_cast<uint8_t>(0x80 >> (bit & 7));
        }
  return out;
}

// A set that failed to load still encodes: all widths 0 give stride 4 and no strip rows.
Bytes make_font() { return encode_font(rasterise_font(false)); }
Bytes make_font8() { return encode_font(rasterise_font(true)); }

Bytes make_font_notice() {
  return text_bytes(
      "The bitmap fonts of this kit are rasterised at build time with FreeType:\r\n"
      "  font.fnt  from Liberation Sans Regular (LiberationSans-Regular.ttf), 13 pixels\r\n"
      "  font8.fnt from Liberation Mono Regular (LiberationMono-Regular.ttf), 10 pixels\r\n"
      "The Liberation fonts (Debian package fonts-liberation) are licensed under the\r\n"
      "SIL Open Font License, version 1.1; the bitmap fonts made from them are\r\n"
      "distributed under the same licence.\r\n");
}

}  // namespace kitgen
