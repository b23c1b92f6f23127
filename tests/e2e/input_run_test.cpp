// Keyboard, mouse and joysticks as brains read them, driven by input scripts
// through the engine binary in display mode 800 x 600. Each row samples one
// built-in in one logic step into a global; the dump gives the globals back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/engine_settings.h"
#include "e2e/project_fixture.h"
#include "platform/profile/profile.h"

namespace vexor {
namespace {

constexpr int kWarmUpSteps = 4;  // brains run this often before step 0

// One brain read. why is only printed when the check fails.
struct Sample {
  int step;          // logic step (from 0) whose brain call reads it
  std::string expr;  // brain expression
  long long expected;
  const char* why;
};

// Brain: in step k, store each of that step's samples in its global and run
// that step's extra statements after them.
std::string sampling_brain(const std::vector<Sample>& samples, const std::vector<std::pair<int, std::string>>& actions) {
  std::string brain;
  // Sample i always writes global i, so a sample's place in the vector is its global slot. For
  // example, sample 3 at step 1 becomes "if timer(element)=5", then "global_set(3,...)", then
  // "endif".
  for (size_t i = 0; i < samples.size(); ++i)
    brain += "if timer(element)=" + std::to_string(kWarmUpSteps + samples[i].step) + "\r\nglobal_set(" +
             std::to_string(i) + "," + samples[i].expr + ")\r\nendif\r\n";
  // Actions are appended after every sample, so in their step they run after that step's reads.
  // That is why mouse_set in step 2 is first seen by the step 3 samples.
  for (const auto& [step, statement] : actions)
    brain += "if timer(element)=" + std::to_string(kWarmUpSteps + step) + "\r\n" + statement + "\r\nendif\r\n";
  return brain;
}

class InputRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The 800 x 600 mode gives the mouse clamp limits that the keyboard test expects, 799 and 0.
    ASSERT_EQ(test::run_vexor(dir.path(), {"init", "."}), 0);
    test::write_display_mode(dir, test::kMode800x600);
  }

  // Runs the samples against the script; checks every sample and the number
  // of steps the run lasted.
  void run_samples(const std::string& script, const std::vector<Sample>& samples,
                   const std::vector<std::pair<int, std::string>>& actions, long long steps) {
    test::write_project(dir, "p", {{"Reader", sampling_brain(samples, actions)}});
    dir.write("input.txt", script);
    // Steps are capped at 50. A script that presses Esc ends the run earlier, so callers pass
    // either 5 or 50 as the expected count.
    ASSERT_EQ(test::run_vexor(dir.path(), {"run", "p.prj", "--headless", "--input", "input.txt", "--steps", "50",
                                           "--dump-state", "dump.json"}),
              0);
    const std::string dump = dir.read("dump.json");
    ASSERT_EQ(test::dump_boxes(dump), std::vector<std::string>{}) << "the brain must compile";
    EXPECT_EQ(test::dump_int(dump, "logic_steps"), steps);
    std::vector<long long> globals = test::dump_globals(dump);
    // The dump may hold more globals than there are samples; only the first samples.size() are
    // checked.
    ASSERT_GE(globals.size(), samples.size());
    for (size_t i = 0; i < samples.size(); ++i)
      EXPECT_EQ(globals[i], samples[i].expected)
          << "step " << samples[i].step << ": " << samples[i].expr << " (" << samples[i].why << ")";
  }

  test::TempFolder dir;
};

TEST_F(InputRunTest, KeyboardAndMouse) {
  // Each line is a step followed by an event. Step 0 puts the mouse outside the display at 900,-5
  // to test clamping. Step 2 releases 72 and 30, leaving only 42 down, which the step 2 samples
  // treat as Shift.
  const std::string script =
      "0 down 72\n"
      "0 mouse 900 -5\n"
      "0 buttons 5\n"
      "1 down 42\n"
      "1 down 30\n"
      "1 wheel 120\n"
      "1 mouse 400 300\n"
      "1 buttons 0\n"
      "2 up 72\n"
      "2 up 30\n"
      "4 key 1\n";
  // Within a step, samples run in vector order. The two mouse_wheel reads in step 1 depend on that
  // order: the first read gets -120, and the second gets 0 because reading resets the wheel.
  // Swapping them would fail both.
  const std::vector<Sample> samples = {
      {0, "keyboard(\"UP\")", -1, "a key name"},
      {0, "keyboard(\"up\")", -1, "names are compared in upper case"},
      {0, "keyboard(72)", -1, "a scan code"},
      {0, "keyboard(75)", 0, "another key"},
      {0, "keyboard(\"nosuchkey\")", 0, "an unknown name tests scan code 0"},
      {0, "keyboard(300)", 0, "a scan code above 255 is never down"},
      {0, "scancode()", 72, "the only key down"},
      {0, "mouse_x()", 799, "clamped to the 800 x 600 display"},
      {0, "mouse_y()", 0, "clamped at the top"},
      {0, "mouse_click()", 5, "left and middle"},
      {0, "any_input()", -1, "a key is down"},
      {1, "scancode()", 30, "the lowest of 30, 42 and 72"},
      {1, "keyboard(\"a\")", -1, "a letter"},
      {1, "keyboard(\"LSHIFT\")", -1, "left shift"},
      {1, "mouse_wheel()", -120, "one notch forward, negated"},
      {1, "mouse_wheel()", 0, "reading the wheel resets it"},
      {1, "mouse_x()", 400, "moved"},
      {1, "mouse_y()", 300, "moved"},
      {2, "any_input()", 0, "Shift alone is not found by the any-key poll"},
      {2, "scancode()", 42, "but scancode sees it"},
      {2, "keyboard(\"RSHIFT\")", 0, "the other shift key"},
      {2, "keyboard(\"esc\")", 0, "Esc not down yet"},
      {2, "joy1_dir1()", 0, "no joystick: hats read 0"},
      {2, "joy1_x(-100,100)", 0, "no joystick: the axis reads 0"},
      {3, "mouse_x()", 10, "mouse_set in step 2 moved the cursor"},
      {3, "mouse_y()", 20, "mouse_set in step 2 moved the cursor"},
      {4, "keyboard(\"esc\")", -1, "Esc in lower case"},
  };
  // Esc read in step 4 ends the run after that step.
  run_samples(script, samples, {{2, "mouse_set(10,20)"}}, 5);
}

// Axes are only ever set in step 1. Step 2 releases only buttons, so the axes keep their step 1
// values.
TEST_F(InputRunTest, BothJoysticks) {
  const std::string script =
      "1 joy 1 axis x 1000\n"
      "1 joy 1 axis y -1000\n"
      "1 joy 1 axis rx 12345\n"
      "1 joy 1 button 0 1\n"
      "1 joy 1 button 31 1\n"
      "1 joy 1 hat 1 9000\n"
      "1 joy 2 axis x 1000\n"
      "1 joy 2 axis z -1000\n"
      "1 joy 2 button 3 1\n"
      "2 joy 1 button 0 0\n"
      "2 joy 1 button 31 0\n"
      "2 joy 2 button 3 0\n";
  // Joystick 1's z axis is never scripted, so it stays centred and maps to the middle of 0..1000,
  // giving 500. joy_b(-1) gives 24, which is 16 for button 0 plus 8 for button 31, both down in
  // step 1.
  const std::vector<Sample> samples = {
      {0, "any_input()", 0, "nothing pressed"},
      {0, "joy2_dir1()", 0, "absent joystick"},
      {1, "joy1_x(-100,100)", -100, "full right gives a"},
      {1, "joy1_x(100,-100)", 100, "reversed range: full right gives -b"},
      {1, "joy1_y(-100,100)", 100, "full left gives b"},
      {1, "joy1_y(100,-100)", -100, "reversed range: full left gives (b - a) - b"},
      {1, "joy1_z(0,1000)", 500, "a centred axis lies half way"},
      {1, "joy2_x(10,60)", 10, "second joystick, full right"},
      {1, "joy2_x(60,10)", -10, "second joystick, reversed"},
      {1, "joy2_z(-100,100)", 100, "second joystick's z axis"},
      {1, "joy2_y(-100,100)", 0, "second joystick's centred y axis"},
      {1, "joy1_xr()", 12345, "a raw rotation"},
      {1, "joy2_xr()", 0, "a rotation never moved"},
      {1, "joy1_b(16)", 16, "button 0 is mask bit 4"},
      {1, "joy1_b(8)", 8, "button 31 is mask bit 3"},
      {1, "joy1_b(1)", 0, "button 28 is not down"},
      {1, "joy_b(-1)", 24, "joy_b is joystick 1"},
      {1, "joy2_b(128)", 128, "joystick 2's button 3"},
      {1, "joy2_b(16)", 0, "joystick 2's button 0 is up"},
      {1, "joy1_dir1()", 46080, "90 degrees in angle units"},
      {1, "joy1_dir2()", -1, "a centred hat"},
      {1, "joy2_dir4()", -1, "a centred hat of joystick 2"},
      {1, "any_input()", -1, "joystick buttons count as input"},
      {2, "any_input()", 0, "all released"},
      {2, "joy1_x(-100,100)", -100, "axes keep their last value"},
  };
  // No Esc is scripted, so the run lasts the full 50-step cap.
  run_samples(script, samples, {}, 50);
}

}  // namespace
}  // namespace vexor
