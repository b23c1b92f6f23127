// The toolkit's bitmap fonts rasterised from a freely licensed outline font
// with FreeType: the glyph set, and its encoding in the engine's font file
// layout. Shared with the tests, which read the files back.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "kitgen.h"

namespace kitgen {

struct GlyphSet {
  bool fixed_cells = false;  // font8.fnt: every character in an 8-pixel cell
  int height = 0;
  int space_width = 0;
  std::array<int, 256> widths{};
  // ink[k][row * widths[k] + column]
  std::array<std::vector<bool>, 256> ink{};
  std::string source;  // the outline font it was made from
};

// Rasterises font.fnt's glyphs (proportional) or font8.fnt's (small);
// empty (height 0) with a message on stderr when the outline font is missing.
GlyphSet rasterise_font(bool small);
Bytes encode_font(const GlyphSet& glyphs);

Bytes make_font();
Bytes make_font8();
// Names the outline fonts the two files come from and their licence.
Bytes make_font_notice();

}  // namespace kitgen
