/*
 * Draws the frame's screen-text commands, the debug value line and tool captions onto a display
 * surface, all through one font library that is created lazily. draw_screen_texts walks the
 * command list in order, carrying a current colour and pen that colour and position commands
 * change and text and number commands use. Numbers are formatted by format_print_number before
 * they are drawn. The library lives in one function-local slot: library() creates it on first use,
 * and screen_text_fonts_release resets it so the next use builds a fresh one.
 */
#include "present/screen_text_drawing.h"

#include <cmath>
#include <cstdio>
#include <memory>

#include "builtins/builtin_args.h"
#include "builtins/screen_texts.h"
#include "core/engine_state.h"
#include "platform/fonts/fonts.h"

namespace vexor {

namespace {

// Beyond this many decimals a double has nothing left to show.
constexpr int32_t kMostDecimals = 20;

// The debug line: the bottom ten rows of the 640 x 480 screen space. Until
// the screen toolkit's bitmap font draws it, a small monospaced face does.
constexpr display::Rect kDebugLine{0, 470, 640, 480};
constexpr uint32_t kDebugColour = 0xFFFFFF;
const fonts::FontSpec kDebugFont{"Courier New", 10, 0};
const fonts::FontSpec kCaptionFont{"Arial", 16, 0};

// Reaches the library without creating it, so that releasing it does not first load the font
// configuration.
std::unique_ptr<fonts::FontLibrary>& library_slot() {
  static std::unique_ptr<fonts::FontLibrary> fonts;
  return fonts;
}

// Started on the first text drawn: a run that draws none never loads the
// font configuration.
std::unique_ptr<fonts::FontLibrary>& library() {
  std::unique_ptr<fonts::FontLibrary>& fonts = library_slot();
  if (!fonts) fonts = std::make_unique<fonts::FontLibrary>();
  return fonts;
}

// A setting whose present flag is unset yields no font, and the command that uses it draws
// nothing.
const fonts::Font* font_for(const FontSetting& setting) {
  if (!setting.present) return nullptr;
  return library()->open({setting.face, setting.height, setting.weight});
}

// 0x00BBGGRR, as brains give colours, to 0x00RRGGBB.
uint32_t xrgb_from_bgr(uint32_t bgr) {
  // Swaps the low and high bytes and keeps the middle one: 0x00112233 becomes 0x00332211, and any
  // bits above the low 24 are dropped.
  return (bgr & 0xFF) << 16 | (bgr & 0xFF00) | (bgr >> 16 & 0xFF);
}

}  // namespace

std::string format_print_number(int32_t value, int32_t decimals) {
  char text[400];
  if (decimals > 0) {
    decimals = std::min(decimals, kMostDecimals);
    // With value 12345 and decimals 2 this prints 12345 / 100 as 123.45; a count above 20 is cut
    // to 20 first.
    std::snprintf(text, sizeof text, "%.*f", static_cast<int>(decimals), value / std::pow(10.0, decimals));
  } else {
    // Zero decimals prints the integer as it is (-7 gives -7); a negative count prints six places,
    // so -7 gives -7.000000.
    std::snprintf(text, sizeof text, "%.*f", decimals == 0 ? 0 : 6, static_cast<double>(value));
  }
  return text;
}

void draw_screen_texts(display::Surface& target) {
  std::span<const ScreenTextCommand> commands = screen_texts();
  // An empty list returns before the font table is read or any font is opened.
  if (commands.empty()) return;
  const ScreenTextState& state = screen_text_state();
  uint32_t colour = 0xFFFFFF;
  int pen_x = 0, pen_y = 0;
  for (const ScreenTextCommand& c : commands) {
    switch (c.kind) {
      case ScreenTextKind::kColour:
        colour = xrgb_from_bgr(static_cast<uint32_t>(c.a));
        break;
      case ScreenTextKind::kPosition:
        pen_x = c.a;
        pen_y = c.b;
        break;
      case ScreenTextKind::kText: {
        std::string text;
        // For a text command, c.a names the string argument and c.b indexes the state's font
        // table; the string is read at draw time.
        const fonts::Font* font = font_for(state.fonts[static_cast<size_t>(c.b)]);
        if (font && text_argument(c.a, &text)) fonts::draw_text(target, *font, text, pen_x, pen_y, colour);
        break;
      }
      case ScreenTextKind::kNumber:
        // For a number command, c.a is the value, c.b the decimals and c.c the font index.
        if (const fonts::Font* font = font_for(state.fonts[static_cast<size_t>(c.c)]))
          fonts::draw_text(target, *font, format_print_number(c.a, c.b), pen_x, pen_y, colour);
        break;
    }
  }
}

void draw_debug_line(display::Surface& target) {
  const EngineState& s = engine();
  if (!s.debug_shown) return;
  // The strip is filled with 0 before the text is drawn, so earlier contents under the line do not
  // show through.
  target.fill(kDebugLine, 0);
  char text[80];
  // The same value is shown signed and as its unsigned bits, so -1 shows as -1 and 0xFFFFFFFF.
  std::snprintf(text, sizeof text, "Debug value: %d (HEX: 0x%X)", static_cast<int>(s.debug_value),
                static_cast<unsigned>(s.debug_value));
  if (const fonts::Font* font = library()->open(kDebugFont))
    fonts::draw_text(target, *font, text, kDebugLine.left, kDebugLine.top, kDebugColour);
}

void draw_caption(display::Surface& target, std::string_view text, int x, int y, uint32_t xrgb) {
  if (const fonts::Font* font = library()->open(kCaptionFont)) fonts::draw_text(target, *font, text, x, y, xrgb);
}

// Resetting the slot closes every font it opened; a later draw makes a new library through
// library().
void screen_text_fonts_release() { library_slot().reset(); }

}  // namespace vexor
