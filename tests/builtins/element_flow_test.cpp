// Project-control built-ins run through compiled brains: exit codes, the
// execution of another element's brain and its nesting bound, save and
// resume points, and the command-line numbers.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "brain/run_guard.h"
#include "builtin_fixture.h"
#include "builtins/element_flow.h"
#include "builtins/builtin_run_state.h"
#include "builtins/subsystem_hooks.h"
#include "platform/window/window.h"
#include "core/arena.h"
#include "core/command_line.h"
#include "core/engine_state.h"
#include "support/temp_folder.h"
#include "world/preferences.h"

namespace vexor::test {
namespace {

class ElementFlowTest : public BuiltinTest {
 protected:
  // Each setting a case here changes lives in shared engine or preference state, so it is put back
  // before the base teardown: stand-alone mode, the command-line numbers, the working folder and
  // preference entry 13, which exemode reads as the test flag.
  void TearDown() override {
    engine().stand_alone = false;
    engine().numbers = {};
    engine().working_folder.clear();
    preferences().engine[13].clear();
    BuiltinTest::TearDown();
  }
};

TEST_F(ElementFlowTest, ExitSetsTheProjectExitCode) {
  run({"exit(3)"});
  EXPECT_EQ(engine().exit_code, 3);
  run({"exit(-3)"});
  EXPECT_EQ(engine().exit_code, -3);
}

// Bit 0 of exemode follows stand-alone mode and bit 1 is set only when the test flag is "1", then
// the result is ANDed with the mask: stand-alone with flag "1" gives 3, mask 2 keeps 2, mask 4
// leaves 0, and flag "2" sets no bit.
TEST_F(ElementFlowTest, ExemodeMasksTheStandAloneBits) {
  struct Case {
    bool stand_alone;
    const char* test_flag;  // vexor.ini line 14
    int32_t mask;
    int32_t result;
  } cases[] = {
      {false, "0", -1, 0}, {true, "0", -1, 1}, {false, "1", -1, 2}, {true, "1", -1, 3},
      {true, "1", 2, 2},   {true, "1", 4, 0},  {false, "2", -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.stand_alone) + c.test_flag + " " + std::to_string(c.mask));
    engine().stand_alone = c.stand_alone;
    preferences().engine[13] = c.test_flag;
    run({"x=exemode(" + num(c.mask) + ")"});
    EXPECT_EQ(x(), c.result);
  }
}

// The string parses to 5, -2 and 40, counted from 0: par_get(1) is -2, while index 3, past the
// end, and index -1 both read 0.
TEST_F(ElementFlowTest, CommandLineNumbers) {
  engine().numbers = parse_command_line("/5 /-2 /40");
  run({"x=par_count()", "y=par_get(1)", "z=par_get(3)"});
  EXPECT_EQ(x(), 3);
  EXPECT_EQ(y(), -2);
  EXPECT_EQ(local(el(1), 2), 0);
  run({"x=par_get(-1)", "y=par_get(0)"});
  EXPECT_EQ(x(), 0);
  EXPECT_EQ(y(), 5);
}

// element#2 from the running element 1 names element 3, whose brain runs on its own record: a and
// b are its locals 0 and 1, and timer(element) inside reads element 3's timer of 17.
TEST_F(ElementFlowTest, ExecuteRunsAnotherBrainOnItsOwnRecord) {
  ASSERT_TRUE(rig_.compile({"var a", "var b", "a=a+1", "b=timer(element)"})) << rig_.error();
  el(3).brain_entry = rig_.entry();
  el(3).flags = flag::kDisabled;  // neither off nor disabled stops it
  el(3).timer = 17;
  // x is set before the execute so that y reading it back shows the running element and its locals
  // were restored afterwards.
  run({"x=77", "execute(element#2)", "y=x"});
  EXPECT_EQ(local(el(3), 0), 1);
  EXPECT_EQ(local(el(3), 1), 17);
  EXPECT_EQ(el(3).timer, 17);
  EXPECT_EQ(y(), 77);  // the caller's element is back
  EXPECT_EQ(builtin_run_state().execute_depth, 0);
}

TEST_F(ElementFlowTest, ExecuteNestingIsBounded) {
  // A brain that executes itself: one run plus kMaxExecuteDepth nested ones.
  ASSERT_TRUE(rig_.compile({"var n", "n=n+1", "execute(element)"})) << rig_.error();
  el(2).brain_entry = rig_.entry();
  rig_.run(el(2));
  // Each run adds 1 to n before its own execute, so the outermost run plus the bounded nested ones
  // leave n one above the cap, and the depth counter still unwinds to 0 on the way out.
  EXPECT_EQ(local(el(2), 0), kMaxExecuteDepth + 1);
  EXPECT_EQ(builtin_run_state().execute_depth, 0);
}

TEST_F(ElementFlowTest, ExecuteTreesAreStoppedByTheWorkBudget) {
  // A brain executing itself twice makes a tree of 2^64 runs: the nesting
  // cap bounds its depth, not its work. Every execute counts against the
  // budget of the outermost run; the stop unwinds the whole tree, and the
  // caller stops at its own next execute.
  ASSERT_TRUE(rig_.compile({"var n", "n=n+1", "execute(element)", "execute(element)"})) << rig_.error();
  el(2).brain_entry = rig_.entry();
  // Two executes of element 2 from element 1; x=1 never runs because the work stop also ends the
  // caller, so x keeps 0.
  run({"execute(element#1)", "execute(element#1)", "x=1"});
  EXPECT_EQ(brain_stop_reason(), BrainStop::kTooMuchWork);
  EXPECT_EQ(x(), 0);
  // n passes 1000 times the nesting cap, so the tree did far more than one nested chain's work,
  // yet it stays within the work limit.
  EXPECT_GT(local(el(2), 0), 1000 * kMaxExecuteDepth);
  EXPECT_LE(local(el(2), 0), kBrainWorkLimit);
  EXPECT_EQ(builtin_run_state().execute_depth, 0);
}

// Entries tried: 0, the start of the element table, the first byte past the code buffer, a large
// positive value and a negative one; none lies inside the code, so execute runs nothing and
// returns 0, and x=5 before it shows that 0 is the returned value.
TEST_F(ElementFlowTest, ExecuteIgnoresEntriesOutsideTheCode) {
  const int32_t entries[] = {0, arena_value(arena().elements), arena_value(arena().code_buffer) + static_cast<int32_t>(kCodeBufferBytes),
                             0x7FFFFFF0, -4};
  for (int32_t entry : entries) {
    SCOPED_TRACE(entry);
    el(3).brain_entry = entry;
    run({"x=5", "x=execute(element#2)"});
    EXPECT_EQ(x(), 0);
  }
}

TEST_F(ElementFlowTest, SaveAndResumeOutsideStandAloneOnlyChooseTheSlot) {
  static int saves;
  saves = 0;
  subsystem_hooks().save_running_state = [](int32_t) { ++saves; return true; };
  TempFolder dir;
  engine().working_folder = dir.path();
  dir.write("curr0.dat", "x");
  dir.write("curr4.dat", "x");
  struct Case {
    const char* statement;
    int32_t slot;
  } cases[] = {{"save_x(4)", 4}, {"save()", 0}, {"resume_x(4)", 4}, {"resume()", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.statement);
    run({c.statement});
    EXPECT_EQ(builtin_run_state().save_slot, c.slot);
  }
  EXPECT_EQ(saves, 0);
  EXPECT_EQ(engine().exit_code, -1);
}

// In stand-alone mode a save calls the hook with its slot whether or not a file exists, while a
// resume sets the resume exit code only when the currN.dat file for its slot is in the working
// folder.
TEST_F(ElementFlowTest, StandAloneSavesAndResumesWhenTheFileExists) {
  static int32_t saved_slot;
  saved_slot = -1;
  subsystem_hooks().save_running_state = [](int32_t slot) { saved_slot = slot; return true; };
  TempFolder dir;
  engine().working_folder = dir.path();
  engine().stand_alone = true;
  dir.write("curr2.dat", "x");
  run({"save_x(9)"});
  EXPECT_EQ(saved_slot, 9);
  run({"resume_x(3)"});
  EXPECT_EQ(engine().exit_code, -1);  // no curr3.dat
  run({"resume_x(2)"});
  EXPECT_EQ(engine().exit_code, kExitResumeSavedPoint);
}

// Each hook appends one letter, so the string records the order: render the frame, mute sound,
// wait for a release then a press, restore sound; x=7 first shows that pause returns 0.
TEST_F(ElementFlowTest, PauseWaitsThroughItsHooks) {
  static std::string order;
  order.clear();
  SubsystemHooks& h = subsystem_hooks();
  h.render_current_frame = [] { order += "r"; };
  h.sound_mute = [] { order += "m"; };
  h.wait_release_then_press = [] { order += "w"; };
  h.sound_restore = [] { order += "v"; };
  run({"x=7", "x=pause()"});
  EXPECT_EQ(order, "rmwv");
  EXPECT_EQ(x(), 0);
}

TEST_F(ElementFlowTest, AnyInputExitFollowsThePointerHook) {
  subsystem_hooks().pointer_moved_since_drawn = [] { return false; };
  run({"any_input_exit(5)"});
  EXPECT_EQ(engine().exit_code, -1);
  subsystem_hooks().pointer_moved_since_drawn = [] { return true; };
  run({"any_input_exit(5)"});
  EXPECT_EQ(engine().exit_code, 5);
}

// A window whose only input is one key held down, or nothing.
class HeldKeyWindow : public platform::Window {
 public:
  explicit HeldKeyWindow(int held) : held_(held) {}
  void pump(const std::function<void(const platform::WindowMessage&)>&) override {}
  bool key_down(int scan_code) const override { return scan_code == held_; }
  platform::MouseState mouse() const override { return {}; }
  void set_mouse(int, int) override {}
  void show_cursor(bool) override {}
  platform::JoystickState joystick(int) override { return {}; }
  bool headless() const override { return true; }

 private:
  int held_;
};

TEST_F(ElementFlowTest, AnyInputExitFollowsHeldKeys) {
  // The fixture's window is moved out and given back at the end, so later tests find it again.
  std::unique_ptr<platform::Window> kept = std::move(engine().window);
  engine().window = std::make_unique<HeldKeyWindow>(-1);
  run({"any_input_exit(6)"});
  EXPECT_EQ(engine().exit_code, -1);
  engine().window = std::make_unique<HeldKeyWindow>(57);  // space bar
  run({"any_input_exit(6)"});
  EXPECT_EQ(engine().exit_code, 6);
  engine().window = std::move(kept);
}

TEST_F(ElementFlowTest, DebugSetsTheShownValue) {
  engine().debug_shown = false;
  run({"debug(-42)"});
  EXPECT_EQ(engine().debug_value, -42);
  EXPECT_TRUE(engine().debug_shown);
  engine().debug_shown = false;
  engine().debug_value = 0;
}

}  // namespace
}  // namespace vexor::test
