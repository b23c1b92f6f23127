// Screen texts of the current frame: the commands `print` and `print_num`
// append, the print colour `color_set` keeps and the 16 font settings of
// `font_set`. The render pass draws the list once per frame; the element
// update empties it at the start of every logic step.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "core/builtin_abi.h"

namespace vexor {

inline constexpr int kScreenTextCommands = 3072;  // per frame; a print that does not fit is dropped
inline constexpr int kFontCount = 16;
inline constexpr int32_t kDefaultFontHeight = 28;

enum class ScreenTextKind : int32_t { kPosition = 0, kText = 1, kColour = 2, kNumber = 3 };

// position: a = x, b = y (pixels of the display mode).
// text:     a = the text argument as the brain gave it (a string handle or a
//           text address, read again when drawn), b = font index 0..15.
// colour:   a = 0x00BBGGRR.
// number:   a = value, b = decimals, c = font index 0..15.
struct ScreenTextCommand {
  ScreenTextKind kind;
  int32_t a = 0, b = 0, c = 0;
};

// A font as `font_set` asked for it; `present` false after a failed creation.
struct FontSetting {
  std::string face = "Arial";
  int32_t height = kDefaultFontHeight;
  int32_t weight = 0;  // 0..1000, 0 = the default weight
  bool present = true;
};

struct ScreenTextState {
  std::array<ScreenTextCommand, kScreenTextCommands> commands{};
  int count = 0;
  int32_t red = 255, green = 255, blue = 255;  // print colour
  std::array<FontSetting, kFontCount> fonts{};
};

ScreenTextState& screen_text_state();

// Start of every logic step: the list of the frame before is dropped.
void screen_texts_clear();
// Project initialisation: empty list, white print colour, every font Arial 28.
void screen_texts_reset();
// The commands of the current frame, in call order.
std::span<const ScreenTextCommand> screen_texts();

VEXOR_BUILTIN(builtin_print);      // text, font, x, y
VEXOR_BUILTIN(builtin_print_num);  // value, decimals, font, x, y
VEXOR_BUILTIN(builtin_font_set);   // face name, height, weight, index
VEXOR_BUILTIN(builtin_color_set);  // red, green, blue

}  // namespace vexor
