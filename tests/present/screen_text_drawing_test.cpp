// The frame's printed texts drawn over the picture: each in its colour and
// font at its position, numbers formatted, and the debug line.
#include <gtest/gtest.h>

#include "builtins/data_rig.h"
#include "builtins/screen_texts.h"
#include "core/engine_state.h"
#include "platform/fonts/fonts.h"
#include "present/screen_text_drawing.h"

namespace vexor::test {
namespace {

using display::PixelFormat;
using display::Surface;

bool same_pixels(const Surface& a, const Surface& b) {
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (a.read(x, y) != b.read(x, y)) return false;
  return true;
}

int count_colour(const Surface& s, uint32_t xrgb, const display::Rect& area) {
  int n = 0;
  for (int y = area.top; y < area.bottom; ++y)
    for (int x = area.left; x < area.right; ++x) n += s.read(x, y) == xrgb;
  return n;
}

TEST(ScreenTextDrawingTest, NumbersShowTheirDecimals) {
  struct Row {
    int32_t value, decimals;
    const char* text;
  } rows[] = {
      {12345, 2, "123.45"},   {5, 0, "5"},     {5, -1, "5.000000"}, {-7, 1, "-0.7"},
      {1, 3, "0.001"},        {-2147483647 - 1, 0, "-2147483648"},  {2, -100, "2.000000"},
      {123, 50, "0.00000000000000000123"},  // places beyond twenty show nothing more
  };
  for (const Row& r : rows) EXPECT_EQ(format_print_number(r.value, r.decimals), r.text) << r.value << "/" << r.decimals;
}

TEST(ScreenTextDrawingTest, EachPrintIsDrawnInItsColourAndFontAtItsPosition) {
  screen_texts_reset();
  run_data_brain({"s"}, {"font_set(\"Courier New\",20,700,3)", "s=str_create(12)", "str_copy(s,\"first\",0,-1)",
                         "color_set(255,0,0)", "print(s,0,10,10)", "color_set(0,0,255)", "print_num(4250,2,3,300,40)",
                         "color_set(0x100,0x1ff,0)", "print(\"lime\",0,-20,200)", "str_copy(s,\"later\",0,-1)"});
  Surface drawn(640, 480, PixelFormat::kXrgb8888);
  drawn.fill(0x00102030);
  draw_screen_texts(drawn);

  // The same texts drawn one by one: colours from 0x00BBGGRR, the string's
  // content when drawn, the font each print names.
  fonts::FontLibrary library;
  const fonts::Font* arial = library.open({"Arial", kDefaultFontHeight, 0});
  const fonts::Font* courier = library.open({"Courier New", 20, 700});
  ASSERT_TRUE(arial && courier);
  Surface expected(640, 480, PixelFormat::kXrgb8888);
  expected.fill(0x00102030);
  fonts::draw_text(expected, *arial, "later", 10, 10, 0xFF0000);
  fonts::draw_text(expected, *courier, "42.50", 300, 40, 0x0000FF);
  fonts::draw_text(expected, *arial, "lime", -20, 200, 0x00FF00);
  EXPECT_TRUE(same_pixels(drawn, expected));
  EXPECT_GT(count_colour(drawn, 0xFF0000, {0, 0, 200, 60}), 20);
  EXPECT_GT(count_colour(drawn, 0x0000FF, {280, 30, 450, 80}), 20);
  EXPECT_GT(count_colour(drawn, 0x00FF00, {0, 190, 100, 240}), 20);

  // Drawing is the same every frame; an emptied list draws nothing.
  Surface again(640, 480, PixelFormat::kXrgb8888);
  again.fill(0x00102030);
  draw_screen_texts(again);
  EXPECT_TRUE(same_pixels(again, drawn));
  screen_texts_clear();
  Surface blank(640, 480, PixelFormat::kRgb565);
  blank.fill(0x00FFFFFF);
  draw_screen_texts(blank);
  EXPECT_EQ(count_colour(blank, 0x00FFFFFF, blank.bounds()), 640 * 480);
}

TEST(ScreenTextDrawingTest, TheDebugLineReplacesTheBottomRowsOnceAValueIsSet) {
  EngineState& s = engine();
  const bool saved_shown = s.debug_shown;
  const int32_t saved_value = s.debug_value;
  Surface picture(800, 600, PixelFormat::kXrgb8888);
  picture.fill(0x00408020);
  s.debug_shown = false;
  draw_debug_line(picture);
  EXPECT_EQ(count_colour(picture, 0x00408020, picture.bounds()), 800 * 600);

  s.debug_shown = true;
  s.debug_value = -1;
  draw_debug_line(picture);
  Surface other(800, 600, PixelFormat::kXrgb8888);
  other.fill(0x00408020);
  s.debug_value = 12;
  draw_debug_line(other);
  s.debug_shown = saved_shown;
  s.debug_value = saved_value;

  // Only the line of the 640 x 480 space changes, whatever the mode's size
  // (white text over black never blends to the background's colour).
  const display::Rect line{0, 470, 640, 480};
  EXPECT_EQ(count_colour(picture, 0x00408020, picture.bounds()), 800 * 600 - 640 * 10);
  EXPECT_EQ(count_colour(picture, 0x00408020, line), 0);
  EXPECT_GT(640 * 10 - count_colour(picture, 0, line), 100);  // text over the cleared line
  EXPECT_FALSE(same_pixels(picture, other));                   // the value shows
}

}  // namespace
}  // namespace vexor::test
