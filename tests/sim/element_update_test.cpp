// The per-step element update run in-process on a small project: the timer
// count of every element that ran.
#include "sim/element_update.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "builtins/builtin_fixture.h"
#include "world/element_record.h"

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

}  // namespace
}  // namespace vexor::test
