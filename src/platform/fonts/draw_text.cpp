#include <algorithm>

#include "platform/fonts/fonts.h"

namespace vexor::fonts {

namespace {

// One channel of `src` over `dst` at coverage `a` (0..255), rounded.
uint32_t blend_channel(uint32_t src, uint32_t dst, uint32_t a) { return (src * a + dst * (255 - a) + 127) / 255; }

uint32_t blend(uint32_t src, uint32_t dst, uint32_t a) {
  uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8)
    out |= blend_channel((src >> shift) & 0xFF, (dst >> shift) & 0xFF, a) << shift;
  return out;
}

void draw_glyph(display::Surface& surface, const Glyph& g, int origin_x, int origin_y, uint32_t xrgb) {
  const int x0 = origin_x + g.left, y0 = origin_y - g.top;
  const int first_x = std::max(0, -x0), last_x = std::min(g.width, surface.width() - x0);
  const int first_y = std::max(0, -y0), last_y = std::min(g.rows, surface.height() - y0);
  for (int y = first_y; y < last_y; ++y) {
    const uint8_t* row = g.coverage.data() + static_cast<size_t>(y) * g.width;
    for (int x = first_x; x < last_x; ++x) {
      uint32_t a = row[x];
      if (a == 0) continue;
      int px = x0 + x, py = y0 + y;
      surface.write(px, py, a == 255 ? xrgb : blend(xrgb, surface.read(px, py), a));
    }
  }
}

}  // namespace

void draw_text(display::Surface& surface, const Font& font, std::string_view text, int x, int y, uint32_t xrgb) {
  xrgb &= 0xFFFFFF;
  // Positions come from brains: kept in 64 bits until they are known to
  // lie near the surface. A glyph may reach one cell beyond its own.
  const int64_t cell = font.ascent() + font.descent();
  const int64_t baseline = int64_t{y} + font.ascent();
  if (baseline - 2 * cell >= surface.height() || baseline + 2 * cell < 0) return;
  int64_t pen = x;
  for (char ch : text) {
    auto c = static_cast<uint8_t>(ch);
    if (c < 32) continue;
    if (pen - 2 * cell >= surface.width()) break;  // advances never go back
    const Glyph& g = font.glyph(c);
    if (!g.coverage.empty() && pen + 2 * cell + g.width > 0)
      draw_glyph(surface, g, static_cast<int>(pen), static_cast<int>(baseline), xrgb);
    pen += g.advance;
  }
}

}  // namespace vexor::fonts
