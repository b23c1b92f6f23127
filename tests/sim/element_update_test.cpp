// The per-step element update run in-process on a small project: the timer
// count of every element that ran, and brains that a run-time guard stops.
#include "sim/element_update.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "brain/run_guard.h"
#include "builtins/builtin_fixture.h"
#include "builtins/runtime_error.h"
#include "core/engine_state.h"
#include "core/element_record.h"

namespace vexor::test {
namespace {

class ElementUpdateTest : public BuiltinTest {
 protected:
  // Element i is on and runs `lines` (compiled against the engine's table).
  void give_brain(int i, const std::vector<std::string>& lines) {
    ASSERT_TRUE(rig_.compile(lines)) << rig_.error();
    el(i).brain_entry = rig_.entry();
    el(i).flags |= flag::kOn;
  }
};

TEST_F(ElementUpdateTest, TimerCountsStepsAndWrapsAtTheTop) {
  struct Case {
    const char* what;
    std::vector<std::string> brain;  // empty: no brain, the timer starts at `start`
    int32_t start;
    int32_t after_one_step, after_two_steps;
  } cases[] = {
      {"from zero", {}, 0, 1, 2},
      {"from minus one", {}, -1, 0, 1},
      {"from the largest value", {}, INT_MAX, INT_MIN, INT_MIN + 1},
      {"set to the largest value by the brain each step", {"timer_set(element, 2147483647)"}, 0, INT_MIN, INT_MIN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reset();
    el(1).flags |= flag::kOn;
    el(1).timer = c.start;
    if (!c.brain.empty()) give_brain(1, c.brain);
    element_update();
    EXPECT_EQ(el(1).timer, c.after_one_step);
    element_update();
    EXPECT_EQ(el(1).timer, c.after_two_steps);
  }
}

TEST_F(ElementUpdateTest, ABrainThatNeverReturnsEndsTheRunThroughTheRuntimeErrorBox) {
  const std::vector<std::string> dive = {"var n", "gosub down", "return", "down:", "n=n+1", "gosub down", "return"};
  const std::vector<std::string> spin = {"var n", "again:", "n=n+1", "goto again"};
  const std::vector<std::string> count = {"var n", "n=n+1"};
  struct Case {
    const char* what;
    std::vector<std::string> brain1, brain2;
    std::string box;
    int32_t n1;  // element 1's count after two steps
  } cases[] = {
      {"gosub without end", dive, count, "'e1' brain stopped!|Subroutines nested too deeply (1024 gosub levels at most)!",
       2 * kGosubDepthLimit},
      {"goto loop", spin, count,
       "'e1' brain stopped!|Too much work in one step (10000000 units of jumps back, gosubs, executes and built-in work at most)!",
       2 * (kBrainWorkLimit + 1)},
      {"both: the first stop speaks for the run", dive, spin,
       "'e1' brain stopped!|Subroutines nested too deeply (1024 gosub levels at most)!", 2 * kGosubDepthLimit},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reset();
    give_brain(1, c.brain1);
    give_brain(2, c.brain2);
    give_brain(3, count);
    element_update();
    element_update();
    // One box for the run, which ends at the end of the step; every brain
    // still ran in both steps and every timer counted them.
    EXPECT_EQ(engine().message_boxes, std::vector<std::string>{c.box});
    EXPECT_EQ(engine().exit_code, kRuntimeErrorExitCode);
    EXPECT_EQ(local(el(1), 0), c.n1);
    EXPECT_EQ(local(el(3), 0), 2);
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(el(i).timer, 2);
  }
}

}  // namespace
}  // namespace vexor::test
