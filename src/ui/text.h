// Text in the font in use: width, drawing at the pen, centring, the
// word-wrapped paragraph and the 560-pixel wrap of box texts.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vexor::ui {

inline constexpr int kWrapWidth = 560;

int text_width(std::string_view text);
// The longest beginning of the text that is at most `width` pixels wide.
std::string_view clip_to_width(std::string_view text, int width);
int line_height();
void locate(int x, int y);
// Draws at the pen in the current colour; the pen advances.
void print(std::string_view text);
void print_centred(std::string_view text, int cx, int cy);
// Word-wraps into lines no wider than x2 - x1, centred on the rectangle.
void paragraph(std::string_view text, int x1, int y1, int x2, int y2);
// The text with '|' put before each word that would make its line wider
// than 560 pixels; '|' already in the text stays a line break.
std::string wrap(std::string_view text);
// The '|'-separated lines of a text.
std::vector<std::string> split_lines(std::string_view text);

}  // namespace vexor::ui
