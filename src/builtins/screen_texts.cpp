/*
 * Builds one static list of screen-text commands per frame. Each call to print or print_num
 * appends three commands in a row: a colour, a position, then the text or number. color_set only
 * changes the colour that later calls pick up, and font_set fills one of the 16 font slots.
 * screen_texts hands the filled part of the list to the renderer.
 */
#include "builtins/screen_texts.h"

#include <algorithm>

#include "builtins/builtin_args.h"

namespace vexor {

namespace {

// Out-of-range font indices clamp to the ends: 20 becomes 15 and -3 becomes 0.
int32_t font_index(int32_t index) { return std::clamp(index, 0, kFontCount - 1); }

// Appends the three commands of one print, or none when they do not fit.
void append_print(const ScreenTextCommand& what, int32_t x, int32_t y) {
  ScreenTextState& s = screen_text_state();
  // Room for all three commands is checked first, so every colour and position stays paired with
  // its text; with 3070 slots used, the print is dropped.
  if (s.count + 3 > kScreenTextCommands) return;
  // Each channel keeps only its low byte, so red 255, green 128 and blue 0 pack as 0x000080FF, and
  // a red of 300 would count as 44.
  int32_t colour = (s.red & 0xff) | (s.green & 0xff) << 8 | (s.blue & 0xff) << 16;
  s.commands[s.count++] = {ScreenTextKind::kColour, colour};
  s.commands[s.count++] = {ScreenTextKind::kPosition, x, y};
  s.commands[s.count++] = what;
}

}  // namespace

ScreenTextState& screen_text_state() {
  static ScreenTextState state;
  return state;
}

void screen_texts_clear() { screen_text_state().count = 0; }

void screen_texts_reset() {
  ScreenTextState& s = screen_text_state();
  s.count = 0;
  s.red = s.green = s.blue = 255;
  s.fonts.fill(FontSetting{});
}

std::span<const ScreenTextCommand> screen_texts() {
  const ScreenTextState& s = screen_text_state();
  return {s.commands.data(), static_cast<size_t>(s.count)};
}

// The text is kept by reference; a text that names nothing now appends nothing.
VEXOR_BUILTIN(builtin_print) {
  std::string text;
  if (text_argument(a1, &text)) append_print({ScreenTextKind::kText, a1, font_index(a2)}, a3, a4);
  return 0;
}

VEXOR_BUILTIN(builtin_print_num) {
  append_print({ScreenTextKind::kNumber, a1, a2, font_index(a3)}, a4, a5);
  return 0;
}

VEXOR_BUILTIN(builtin_font_set) {
  std::string face;
  if (!text_argument(a1, &face)) return 0;
  // The weight is clamped to 0..1000 and the slot is marked present again.
  screen_text_state().fonts[static_cast<size_t>(font_index(a4))] = {face, a2, std::clamp(a3, 0, 1000), true};
  return 0;
}

VEXOR_BUILTIN(builtin_color_set) {
  ScreenTextState& s = screen_text_state();
  s.red = a1;
  s.green = a2;
  s.blue = a3;
  return 0;
}

}  // namespace vexor
