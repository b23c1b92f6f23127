// Golden canvases of the toolkit's screens: each compared pixel for pixel,
// through the UI palette, with a PNG kept beside this file.
#include <string>

#include "ui/bitmap_font.h"
#include "ui/boxes.h"
#include "ui/buttons.h"
#include "ui/canvas.h"
#include "ui/frames.h"
#include "ui/panel_sheet.h"
#include "ui/text.h"
#include "support/golden.h"
#include "ui/ui_rig.h"

namespace vexor {
namespace {

using test::UiRig;
using ui::FrameStyle;

class ScreensGolden : public UiRig {};

TEST_F(ScreensGolden, FrameStylesAtSeveralSizes) {
  const FrameStyle styles[] = {FrameStyle::kWindow, FrameStyle::kRaised, FrameStyle::kSunken};
  for (int i = 0; i < 3; ++i) {
    const int x = 20 + i * 200;
    ui::fill_rect(x, 20, x + 150, 100, ui::panel_sheet().colour(ui::scheme::kButtonFace));
    ui::frame(styles[i], x, 20, x + 150, 100);
    ui::frame(styles[i], x, 140, x + 6, 146);  // the smallest: corners only
    ui::frame(styles[i], x + 40, 140, x + 61, 190);  // sizes not a multiple of 4
  }
  // A frame reaching past the canvas is clipped, not written outside.
  ui::frame(FrameStyle::kRaised, 600, 440, 700, 520);
  expect_golden("frames");
}

TEST_F(ScreensGolden, WindowsWithAndWithoutCloseBox) {
  ui::window(10, 10, 310, 230, true);
  ui::window(330, 10, 630, 230, false);
  ui::window(101, 259, 539, 471, true);  // corners not on the 4-pixel grid
  expect_golden("windows");
}

TEST_F(ScreensGolden, ParagraphAndWrappedBoxTextAtTheLimit) {
  const std::string text =
      "The quick brown fox jumps over the lazy dog while the engine measures every word against the "
      "width of the box and starts a new line before the word that would not fit.";
  ui::set_colour(255);
  ui::rect(40, 20, 600, 140, 250);
  ui::paragraph(text, 40, 20, 600, 140);
  const std::string wrapped = ui::wrap(text + "|A line of its own.");
  int y = 170;
  ui::rect(40, 160, 40 + ui::kWrapWidth, 300, 250);
  for (const std::string& l : ui::split_lines(wrapped)) {
    ui::locate(40, y);
    ui::print(l);
    y += ui::line_height();
  }
  expect_golden("paragraph_and_wrap");
}

TEST_F(ScreensGolden, ButtonsWithLabelsInBothFonts) {
  const char* labels[] = {" OK ", " ABORT ", " CONTINUE ", " YES ", " NO! "};
  ui::fill_rect(0, 0, 639, 479, ui::panel_sheet().colour(ui::scheme::kWindow));
  for (int small = 0; small < 2; ++small) {
    ASSERT_TRUE(ui::font_load(small == 1));
    ui::set_colour(ui::panel_sheet().colour(ui::scheme::kButtonLabel));
    for (int i = 0; i < 5; ++i) {
      const int x = 20 + i * 120, y = 40 + small * 120;
      const int slot = ui::add_button(x, y, x + 110, y + 28, false);
      ui::button_label(labels[i], slot);
    }
    const int field = ui::add_button(20, 100 + small * 120, 300, 128 + small * 120, true);
    ui::set_colour(1);
    ui::edit_field("Field te|xt", nullptr, field);
  }
  expect_golden("buttons_both_fonts");
}

TEST_F(ScreensGolden, TwoButtonQuestion) {
  drive_with("1 key 28 #13\n");
  capture_at(1);
  EXPECT_EQ(ui::choice_box("Do you really want to PERMANENTLY ERASE demo.prj?", " NO! ", " YES "), 1);
  test::expect_golden_in(captured(), "tests/ui/golden", "question");
}

// A box with one button: the button stands in the middle; Enter answers 1.
TEST_F(ScreensGolden, OneButtonBox) {
  drive_with("1 key 28 #13\n");
  capture_at(1);
  const std::string_view ok[] = {" OK "};
  EXPECT_EQ(ui::button_box("The race is over.", ok, ui::ButtonKeys{}), 1);
  test::expect_golden_in(captured(), "tests/ui/golden", "one_button");
}

TEST_F(ScreensGolden, StatusBoxesOfOneAndSeveralLines) {
  EXPECT_EQ(ui::choice_box("Compiling brains, please wait...", "", ""), 0);
  EXPECT_TRUE(ui::canvas().pointer_hidden);
  expect_golden("status_one_line");
  EXPECT_EQ(ui::choice_box("Loading data|from three folders|please wait...", "", ""), 0);
  expect_golden("status_lines");
  EXPECT_EQ(ui::choice_box("", "", ""), 0);
  EXPECT_FALSE(ui::canvas().pointer_hidden);
}

TEST_F(ScreensGolden, InputBoxBeingEdited) {
  // One key is read per pass: Hello, two to the left, Backspace, Home,
  // Backspace at the start (nothing), one to the right, Esc.
  drive_with("1 text Hello\n2 key 75\n2 key 75\n3 key 14\n3 key 71\n3 key 14\n3 key 77\n4 key 1\n");
  capture_at(12);  // the pass that read the last arrow
  EXPECT_EQ(ui::input_box(400, "", "Type the name of the new element:"), "Helo");
  test::expect_golden_in(captured(), "tests/ui/golden", "input_box_edited");
}

}  // namespace
}  // namespace vexor
