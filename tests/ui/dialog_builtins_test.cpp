// The results of msg_box and input_box by button style, answered by
// scripted keys and answer lines, and the modal sequence around them.
#include <string>

#include "builtins/dialog_builtins.h"
#include "builtins/handle_table.h"
#include "builtins/subsystem_hooks.h"
#include "core/engine_state.h"
#include "core/run_state.h"
#include "ui/ui_rig.h"

namespace vexor {
namespace {

class DialogBuiltins : public test::UiRig {
 protected:
  void SetUp() override {
    test::UiRig::SetUp();
    engine().clock = std::make_unique<Clock>(true);
    saved_ = subsystem_hooks();
    subsystem_hooks().sound_mute = [] { ++mutes(); };
    subsystem_hooks().sound_restore = [] { ++restores(); };
    mutes() = restores() = 0;
    engine().message_boxes.clear();
    engine().box_answers.clear();
  }
  void TearDown() override {
    subsystem_hooks() = saved_;
    engine().clock.reset();
    engine().message_boxes.clear();
    engine().box_answers.clear();
    handle_table_clear();
    test::UiRig::TearDown();
  }
  static int& mutes() {
    static int n = 0;
    return n;
  }
  static int& restores() {
    static int n = 0;
    return n;
  }
  SubsystemHooks saved_;
};

TEST_F(DialogBuiltins, MsgBoxResultsByButtonStyleAndKey) {
  struct Case {
    int buttons, default_button;
    const char* script;
    int result;
  } cases[] = {
      {0, 0, "answer 1\n", 1},    {0, 3, "1 key 28 #13\n", 1},  // OK alone, whatever the default
      {1, 0, "answer 1\n", 1},    {1, 0, "answer 2\n", 0},  // OK, Cancel
      {2, 0, "answer 1\n", 3},    {2, 0, "answer 2\n", 2},  // Yes, No
      {3, 0, "answer 3\n", 0},    {3, 0, "answer 2\n", 2},  // Yes, No, Cancel
      {2, 1, "1 key 28 #13\n", 2},  // Enter takes the default button: the second
      {2, 0, "1 key 28 #13\n", 3},
      {3, 0, "1 key 1\n", 0},     // Esc is Cancel
      {2, 0, "1 key 83\n2 key 28 #13\n", 3},  // Delete does nothing here
  };
  for (const Case& c : cases) {
    drive_with(c.script);
    EXPECT_EQ(builtin_msg_box(0, c.buttons, 0, c.default_button, 0, 0), c.result)
        << "buttons " << c.buttons << ", " << c.script;
  }
  EXPECT_EQ(mutes(), 12);
  EXPECT_EQ(restores(), 12);
  EXPECT_EQ(engine().box_answers.size(), 12u);
}

TEST_F(DialogBuiltins, TheTimeInADialogIsNotCaughtUp) {
  drive_with("5 key 28 #13\n");
  run_state().next_deadline = 0;
  builtin_msg_box(0, 1, 0, 0, 0, 0);
  // Five passes of one frame period each went by in the box.
  EXPECT_EQ(engine().clock->now(), 5 * run_state().frame_period);
  EXPECT_EQ(run_state().next_deadline, engine().clock->now() + run_state().frame_period);
}

TEST_F(DialogBuiltins, InputBoxStoresOnlyOnOkAndAtMostTheStringsSize) {
  const int32_t s = handle_table().create(6);  // five characters and the zero
  drive_with("1 text abcdefgh\n2 key 28\n");
  EXPECT_EQ(builtin_input_box(0, s, 1, 0, 0, 0), 1);
  EXPECT_EQ(block_text(*handle_table().block(s)), "abcde");
  drive_with("1 text xyz\n2 key 1\n");
  EXPECT_EQ(builtin_input_box(0, s, 1, 0, 0, 0), 0);
  EXPECT_EQ(block_text(*handle_table().block(s)), "abcde");
  drive_with("1 key 28\n");
  EXPECT_EQ(builtin_input_box(0, 4000, 1, 0, 0, 0), 1) << "an empty slot: OK stores nothing";
}

}  // namespace
}  // namespace vexor
