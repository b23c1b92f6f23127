// The toolkit's boxes driven by scripted keys and clicks, pass by pass.
#include <string>

#include "core/engine_state.h"
#include "ui/bitmap_font.h"
#include "ui/boxes.h"
#include "ui/buttons.h"
#include "ui/canvas.h"
#include "ui/present.h"
#include "ui/text.h"
#include "ui/ui_rig.h"

namespace vexor {
namespace {

class Boxes : public test::UiRig {
 protected:
  // The two buttons of the question, as the box lays them out.
  static ui::ButtonSlot slot(int i) { return ui::buttons().slots[i]; }
  static std::string click(int step, const ui::ButtonSlot& s, int buttons) {
    const int x = (s.left() + s.x2) / 2, y = (s.y1 + s.y2) / 2;
    return std::to_string(step) + " mouse " + std::to_string(x) + " " + std::to_string(y) + "\n" +
           std::to_string(step) + " buttons " + std::to_string(buttons) + "\n" + std::to_string(step + 1) +
           " buttons 0\n";
  }
};

TEST_F(Boxes, QuestionAnsweredByEnterDeleteOrAClickOnEitherButton) {
  drive_with("2 key 28 #13\n");
  ASSERT_EQ(ui::choice_box("Erase it?", " NO! ", " YES "), 1);
  const ui::ButtonSlot first = slot(0), second = slot(1);
  EXPECT_LT(first.x2, second.left());
  struct Case {
    const char* what;
    std::string script;
    int answer;
    int passes;
  } cases[] = {
      {"Enter", "3 key 28 #13\n", 1, 3},
      {"Delete", "1 key 83\n", 2, 1},
      {"left click on the second", click(2, second, 1), 2, 2},
      {"right click on the first", click(1, first, 2), 1, 1},
      {"keypad Enter typed as a carriage return", "1 key 156 #13\n", 1, 1},
      {"a click beside the buttons is no answer", "1 mouse 5 5\n1 buttons 1\n2 buttons 0\n4 key 83\n", 2, 4},
  };
  for (const Case& c : cases) {
    test::UiRig::TearDown();
    test::UiRig::SetUp();
    drive_with(c.script);
    EXPECT_EQ(ui::choice_box("Erase it?", " NO! ", " YES "), c.answer) << c.what;
    EXPECT_EQ(presentations() - 1, c.passes) << c.what << ": one presentation per pass after the first";
  }
}

TEST_F(Boxes, AnAnswerLineClicksItsButtonAtOnce) {
  drive_with("answer 2\n5 key 28 #13\n");
  EXPECT_EQ(ui::choice_box("Erase it?", " NO! ", " YES "), 2);
  EXPECT_EQ(presentations(), 1);
  EXPECT_EQ(ui::choice_box("Erase it?", " NO! ", " YES "), 1) << "the next box takes the scripted keys";
}

TEST_F(Boxes, AnswerLinesLeftOverDoNotKeepAPromptWaiting) {
  // The prompt takes no answers; once the script's events are used up the
  // job would end, so the prompt must end on its own keys first.
  drive_with("answer 1\n1 text ok\n2 key 28\n");
  EXPECT_EQ(ui::input_box(400, "", "Name:"), "ok");
  EXPECT_TRUE(engine().window->script_used_up());
}

TEST_F(Boxes, AOneLineStatusOf300PixelsIsA450By150BoxInTheMiddle) {
  // A font whose 'A' and spacing make 5 pixels: 60 of them are 300.
  ui::BitmapFont& f = ui::current_font();
  f.widths.fill(0);
  f.widths['A'] = 3;
  const std::string text(60, 'A');
  ASSERT_EQ(ui::text_width(text), 300);
  ui::choice_box(text, "", "");
  // X = (640 - 450) / 2 = 95 and Y = 165, both rounded down to the 4-pixel
  // grid by the window; its frame ends 4 pixels inside X + 450 and Y + 150.
  const int left = 92, top = 164, right = 543, bottom = 311;
  EXPECT_NE(ui::get_pixel(left, top), 0);
  EXPECT_EQ(ui::get_pixel(left - 1, top + 30), 0);
  EXPECT_NE(ui::get_pixel(right, top + 30), 0);
  EXPECT_EQ(ui::get_pixel(right + 1, top + 30), 0);
  EXPECT_NE(ui::get_pixel(left + 30, bottom), 0);
  EXPECT_EQ(ui::get_pixel(left + 30, bottom + 1), 0);
  EXPECT_EQ(ui::get_pixel(left + 30, top - 1), 0);
}

TEST_F(Boxes, InputBoxReturnsWhatWasTypedHoweverItEnds) {
  struct Case {
    const char* what;
    std::string script;
    std::string result;
  } cases[] = {
      {"Enter", "1 text  two\n2 key 28\n", "one two"},
      {"Esc keeps the typing", "1 text XY\n2 key 1\n", "oneXY"},
      {"right button", "1 key 14\n2 buttons 2\n3 buttons 0\n", "on"},
      {"Delete at the end removes nothing", "1 key 83\n1 key 71\n1 key 83\n2 key 28\n", "ne"},
      {"a click puts the caret before the text", "1 mouse 137 240\n1 buttons 1\n2 buttons 0\n2 text >\n3 key 28\n",
       ">one"},
  };
  for (const Case& c : cases) {
    drive_with(c.script);
    EXPECT_EQ(ui::input_box(400, "one", "Name:"), c.result) << c.what;
    test::UiRig::TearDown();
    test::UiRig::SetUp();
  }
}

TEST_F(Boxes, APromptLineWiderThanTheBoxWidensIt) {
  drive_with("1 key 28\n");
  // A 600-pixel prompt line makes the window 664 wide; the window is kept
  // on the canvas, so it reaches both edges.
  ui::BitmapFont& f = ui::current_font();
  std::string prompt;
  while (ui::text_width(prompt + "i") <= 600) prompt += "i";
  ASSERT_GT(ui::text_width(prompt), 596);
  capture_at(1);
  ui::input_box(400, "", prompt);
  const display::Surface shown = captured();
  EXPECT_NE(shown.read(0, 240), 0u);
  EXPECT_NE(shown.read(639, 240), 0u);
  (void)f;
}

TEST_F(Boxes, EditFieldStepsByKeysAndPointer) {
  const int field = ui::add_button(100, 100, 300, 124, true);
  struct Case {
    const char* before;
    int scan;
    const char* typed;
    const char* after;
  } cases[] = {
      {"ab|cd", 14, "", "a|cd"},   {"|cd", 14, "", "|cd"},     {"ab|cd", 83, "", "ab|d"},
      {"ab|cd", 83, ".", "ab.|cd"},  // the keypad's '.' shares Delete's scan code
      {"ab|cd", 71, "", "|abcd"},  {"ab|cd", 79, "", "abcd|"}, {"ab|cd", 75, "", "a|bcd"},
      {"ab|cd", 77, "", "abc|d"},  {"ab|", 30, "x", "abx|"},   {"ab|", 43, "|", "ab|"},
      {"ab|", 59, "", "ab|"},
  };
  for (const Case& c : cases) {
    ui::KeyEvent key{c.typed, c.scan};
    EXPECT_EQ(ui::edit_field(c.before, &key, field), c.after) << c.before << " scan " << c.scan;
  }
  EXPECT_EQ(ui::edit_field("ab|cd", nullptr, 49), "ab|cd") << "a free slot is not edited";
}

TEST_F(Boxes, PointerMovedSinceDrawnOnlyAfterAPresentationDrewIt) {
  EngineState& s = engine();
  s.display = std::make_unique<display::FlipChain>(display::kDisplayModes[0]);
  s.input.mouse = {100, 100, 0};
  ui::canvas().pointer_hidden = true;
  ui::present();
  s.input.mouse = {150, 100, 0};
  EXPECT_FALSE(ui::pointer_moved_since_drawn()) << "a hidden pointer was not drawn";
  ui::canvas().pointer_hidden = false;
  ui::present();
  EXPECT_FALSE(ui::pointer_moved_since_drawn());
  // The pointer shows on the display but not in the canvas it was drawn over.
  EXPECT_NE(s.display->front().read(150, 100), 0u);
  EXPECT_EQ(ui::get_pixel(150, 100), 0);
  s.input.mouse = {151, 100, 0};
  EXPECT_TRUE(ui::pointer_moved_since_drawn());
  s.display.reset();
}

TEST_F(Boxes, TheFiftyFirstButtonIsRefused) {
  for (int i = 0; i < ui::kButtonSlots; ++i) ASSERT_EQ(ui::add_button(0, 0, 8, 8, false), i);
  EXPECT_EQ(ui::add_button(0, 0, 8, 8, false), -1);
  EXPECT_EQ(ui::buttons().used, ui::kButtonSlots - 1);
}

}  // namespace
}  // namespace vexor
