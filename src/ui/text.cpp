/*
 * Measures and draws text in the current font on the canvas. advance picks each character's step
 * by the font's width mode, and sums are clamped to kMaxTextWidth so large metrics cannot overflow
 * an int. print draws glyphs at the canvas pen and moves it. Wrapping builds on split: fill_lines
 * groups words by text_width, and wrap inserts '|' breaks that split_lines later cuts at.
 */
#include "ui/text.h"

#include <algorithm>
#include <cstdint>

#include "ui/bitmap_font.h"
#include "ui/canvas.h"

namespace vexor::ui {

namespace {

// Always returns at least one part: empty text gives one empty string, and adjacent separators
// give empty parts, so "a||b" split at '|' gives "a", "", "b".
std::vector<std::string> split(std::string_view text, char at) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find(at, start);
    parts.emplace_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

void draw_glyph(const BitmapFont& f, int k, int x, int y, int colour) {
  UiCanvas& c = canvas();
  for (int row = 0; row < f.height; ++row)
    for (int col = 0; col < f.widths[k]; ++col)
      if (f.ink(k, col, row)) {
        uint8_t& p = c.rows[y + row][x + col];
        // A negative colour XORs the pixel with its low byte instead of setting it, so -255
        // inverts the index and a second draw restores it.
        p = colour < 0 ? static_cast<uint8_t>(p ^ (-colour & 0xFF)) : static_cast<uint8_t>(colour);
      }
}

// Lines of the paragraph accumulation: a word that makes the line wider than
// `limit` starts the next line.
std::vector<std::string> fill_lines(std::string_view text, int limit) {
  std::vector<std::string> lines;
  std::string current;
  for (const std::string& word : split(text, ' ')) {
    std::string longer = current + word + " ";
    // The !current.empty() test lets a single word wider than the limit sit alone on its line
    // rather than leaving an empty line. Every line keeps a trailing space, which paragraph
    // strips.
    if (text_width(longer) > limit && !current.empty()) {
      lines.push_back(current);
      current = word + " ";
    } else {
      current = std::move(longer);
    }
  }
  if (!current.empty()) lines.push_back(current);
  return lines;
}

// Pixels the pen moves for character k, as text widths count it. A font's
// metric tables hold any 32-bit values, so the sum is taken in 64 bits.
int64_t advance(const BitmapFont& f, unsigned char k) {
  // In fixed-cell fonts every character, the space included, moves the pen 8 pixels.
  if (f.width_mode == font_file::kFixedCells) return 8;
  if (k == ' ') return f.space_width;
  if (f.width_mode == font_file::kProportional) return f.widths[k] + f.spacing;
  return int64_t{f.metric_a[k]} + f.metric_b[k] + f.spacing;
}

// Wider than any canvas by far, yet small enough that sums, differences and
// halves of widths and pen positions stay inside an int.
constexpr int64_t kMaxTextWidth = 1 << 24;

int clamp_pen(int64_t at) { return static_cast<int>(std::clamp(at, -kMaxTextWidth, kMaxTextWidth)); }

}  // namespace

std::vector<std::string> split_lines(std::string_view text) { return split(text, '|'); }

int text_width(std::string_view text) {
  const BitmapFont& f = current_font();
  int64_t width = 0;
  for (unsigned char k : text) width = std::clamp(width + advance(f, k), -kMaxTextWidth, kMaxTextWidth);
  return static_cast<int>(width);
}

std::string_view clip_to_width(std::string_view text, int width) {
  const BitmapFont& f = current_font();
  int64_t used = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    used = std::clamp(used + advance(f, static_cast<unsigned char>(text[i])), -kMaxTextWidth, kMaxTextWidth);
    // Returns the prefix before the character that crosses the width: with 4-pixel characters and
    // width 10, the third character makes 12, so two characters are kept.
    if (used > width) return text.substr(0, i);
  }
  return text;
}

int line_height() {
  const BitmapFont& f = current_font();
  return f.line_gap + f.height;
}

void locate(int x, int y) {
  canvas().pen_x = x;
  canvas().pen_y = y;
}

void print(std::string_view text) {
  const BitmapFont& f = current_font();
  UiCanvas& c = canvas();
  // Half the line gap is added on every call, even when no font is loaded.
  c.pen_y += f.line_gap / 2;
  if (!f.loaded) return;
  for (unsigned char k : text) {
    if (k == ' ') {
      c.pen_x = clamp_pen(int64_t{c.pen_x} + f.space_width);
    } else if (k == '\r') {
      // Goes back to column 0 of the canvas, not to the x that locate set.
      c.pen_x = 0;
    } else if (k == '\n') {
      c.pen_y = clamp_pen(int64_t{c.pen_y} + f.line_gap + f.height);
    } else {
      const int w = f.widths[k];
      // A glyph that does not fit wholly inside the canvas is skipped without moving the pen,
      // unlike a space, which always moves it.
      if (c.pen_x < 0 || c.pen_x + w >= c.width || c.pen_y < 0 || c.pen_y + f.height >= c.height) continue;
      draw_glyph(f, k, c.pen_x, c.pen_y, c.colour);
      c.pen_x += w + f.spacing;
    }
  }
}

void print_centred(std::string_view text, int cx, int cy) {
  if (text.empty()) return;
  const BitmapFont& f = current_font();
  // Fixed-cell text is lifted by a fixed 4 pixels; other fonts by half their height, so cy becomes
  // the vertical middle.
  const int y = f.width_mode == font_file::kFixedCells ? cy - 4 : cy - f.height / 2;
  locate(cx - text_width(text) / 2, y);
  print(text);
}

void paragraph(std::string_view text, int x1, int y1, int x2, int y2) {
  const std::vector<std::string> lines = fill_lines(text, x2 - x1);
  const int h = line_height();
  // The first line's centre, since print_centred centres on y: with y1 0, y2 100, h 10 and three
  // lines, y = 0 + (100 - 30) / 2 + 5 = 40.
  int y = y1 + (y2 - y1 - static_cast<int>(lines.size()) * h) / 2 + h / 2;
  for (const std::string& l : lines) {
    // Drops the trailing space fill_lines leaves on each line.
    print_centred(std::string_view(l).substr(0, l.size() - 1), x1 + (x2 - x1) / 2, y);
    y += h;
  }
}

std::string wrap(std::string_view text) {
  std::string out, current;
  for (const std::string& word : split(text, ' ')) {
    const bool had_text = !current.empty();
    current += word + " ";
    // A word holding '|' already breaks the line, so the running width restarts from the text
    // after its last '|'; the whole word is still copied to the output.
    if (word.find('|') != std::string::npos) {
      current = word.substr(word.rfind('|') + 1) + " ";
    } else if (text_width(current) > kWrapWidth && had_text) {
      out += '|';
      current = word + " ";
    }
    out += word + " ";
  }
  return out;
}

}  // namespace vexor::ui
