/*
 * Tests how step-numbered input scripts are parsed and then replayed by the null window.
 * parse_input_script turns the text into an InputScript or reports an error, and
 * create_null_window takes ownership of that script. Each pump_at call sets a step and collects
 * the messages delivered for it, and the key, mouse and joystick state can then be queried.
 */
#include <gtest/gtest.h>

#include "platform/window/input_script.h"
#include "platform/window/null_window.h"

namespace vexor::platform {
namespace {

// Sets the step before pumping, so the returned messages are only those scheduled for that step,
// in delivery order.
std::vector<WindowMessage> pump_at(Window& w, int64_t step) {
  std::vector<WindowMessage> got;
  w.set_step(step);
  w.pump([&](const WindowMessage& m) { got.push_back(m); });
  return got;
}

TEST(InputScript, DeliversEventsAtTheirSteps) {
  InputScript script;
  std::string error;
  // The text mixes CRLF and LF endings and lists steps out of order. The `answer` line takes no
  // step number.
  ASSERT_TRUE(parse_input_script("# comment\r\n2 key 30 a\n0 down 72\n3 up 72\n1 text 7!\n"
                                 "1 mouse 100 50\n1 buttons 1\n2 wheel 120\nanswer 2\n"
                                 "1 joy 1 axis x -1000\n1 joy 2 button 3 1\n1 joy 1 hat 1 9000\n",
                                 &script, &error))
      << error;
  auto w = create_null_window(std::move(script));

  // Only `down 72` belongs to step 0, and that key stays held until its `up` at step 3.
  auto step0 = pump_at(*w, 0);
  ASSERT_EQ(step0.size(), 1u);
  EXPECT_EQ(step0[0].scan_code, 72);
  EXPECT_TRUE(w->key_down(72));

  // `text 7!` gives one message per character. The mouse, buttons and joystick lines change state
  // but add no messages.
  auto step1 = pump_at(*w, 1);
  ASSERT_EQ(step1.size(), 2u);
  EXPECT_EQ(step1[0].character, '7');
  EXPECT_EQ(step1[0].scan_code, 8);
  EXPECT_EQ(step1[1].character, '!');
  EXPECT_EQ(step1[1].scan_code, 2);
  EXPECT_EQ(w->mouse().x, 100);
  EXPECT_EQ(w->mouse().buttons, 1);
  EXPECT_EQ(w->joystick(1).axes[0], -1000);
  EXPECT_EQ(w->joystick(1).hats[0], 9000u);
  // `button 3 1` sets bit 3, giving 1 << 3 = 8.
  EXPECT_EQ(w->joystick(2).buttons, 8u);
  // A joystick event alone makes device 2 present, with no `plug` line.
  EXPECT_FALSE(w->joystick(2).present == false);

  // `key 30 a` gives a key-down marked char_follows and then the character. The wheel event comes
  // third.
  auto step2 = pump_at(*w, 2);
  ASSERT_EQ(step2.size(), 3u);
  EXPECT_EQ(step2[0].kind, WindowMessage::Kind::kKeyDown);
  EXPECT_TRUE(step2[0].char_follows);
  EXPECT_EQ(step2[1].character, 'a');
  EXPECT_EQ(step2[2].wheel_delta, 120);
  EXPECT_TRUE(w->key_down(30));

  pump_at(*w, 3);
  EXPECT_FALSE(w->key_down(30)) << "a `key` is held for its own step only";
  EXPECT_FALSE(w->key_down(72));
  // Answers are given out in script order, and then none once they are used up.
  EXPECT_EQ(w->next_box_answer(), 2);
  EXPECT_EQ(w->next_box_answer(), std::nullopt);
}

TEST(InputScript, JoysticksArePluggedAndLost) {
  InputScript script;
  std::string error;
  ASSERT_TRUE(parse_input_script("0 joy 2 plug\n1 joy 2 axis y 500\n1 joy 2 button 0 1\n2 joy 2 unplug\n"
                                 "3 joy 2 axis y -800\n4 joy 2 plug\n5 joy 2 hat 1 18000\n",
                                 &script, &error))
      << error;
  auto w = create_null_window(std::move(script));
  struct Row {
    int step;
    bool present;
    int32_t y;
    uint32_t buttons, hat;
    const char* why;
  };
  // Rows are pumped in step order. Unplugging keeps the device present with its last values, and
  // events sent while unplugged are ignored.
  const Row rows[] = {
      {0, true, 0, 0, 0xFFFF, "plugged: present and centred"},
      {1, true, 500, 1, 0xFFFF, "its events arrive"},
      {2, true, 500, 1, 0xFFFF, "lost: the last values stay"},
      {3, true, 500, 1, 0xFFFF, "a lost device sends nothing"},
      {4, true, 0, 0, 0xFFFF, "a new device starts centred"},
      {5, true, 0, 0, 18000, "and sends again"},
  };
  EXPECT_FALSE(w->joystick(2).present) << "absent before it is plugged";
  for (const Row& r : rows) {
    pump_at(*w, r.step);
    const JoystickState j = w->joystick(2);
    EXPECT_EQ(j.present, r.present) << r.why;
    EXPECT_EQ(j.axes[1], r.y) << r.why;
    EXPECT_EQ(j.buttons, r.buttons) << r.why;
    EXPECT_EQ(j.hats[0], r.hat) << r.why;
  }
  EXPECT_FALSE(w->joystick(1).present);
}

TEST(InputScript, RejectsBadLinesWithTheirNumber) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"x key 1", "line 1: expected a step number or 'answer'"},
      {"\n1 key 300", "line 2: key needs a scan code 0..255"},
      {"1 fly", "line 1: unknown event 'fly'"},
      {"1 joy 3 axis x 1", "line 1: joy needs N (1 or 2) and an event"},
      {"1 joy 1 hat 5 0", "line 1: joystick hats are 1..4"},
      {"1 joy 1 axis", "line 1: joy axis needs more values"},
      {"1 joy 1 wiggle 1", "line 1: unknown joystick event 'wiggle'"},
      {"answer 0", "line 1: answer needs a button number from 1"},
      {"1 key 30 ab", "line 1: bad character 'ab'"},
  };
  for (const Case& c : cases) {
    InputScript script;
    std::string error;
    EXPECT_FALSE(parse_input_script(c.text, &script, &error)) << c.text;
    EXPECT_EQ(error, c.error);
  }
}

}  // namespace
}  // namespace vexor::platform
