// The run-time guards of compiled brains: the gosub depth limit and the work
// budget, each at its edge, and what a stopped run leaves behind.
#include "brain/run_guard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "brain_rig.h"

namespace vexor::test {
namespace {

// Variables: n counts, want is set by the test before the run.
const std::vector<std::string> kGosubDown = {"var n", "var want", "gosub down", "return",
                                             "down:", "n=n+1", "if n<want", "gosub down", "endif", "return"};
const std::vector<std::string> kGotoBack = {"var n", "var want", "again:", "n=n+1", "if n<want", "goto again", "endif"};
// One gosub and one jump back per turn.
const std::vector<std::string> kGosubLoop = {"var n", "var want", "again:", "gosub tick", "if n<want",
                                             "goto again", "endif", "return", "tick:", "n=n+1", "return"};

TEST(RunGuardTest, GuardsStopARunJustPastTheirLimit) {
  constexpr int32_t kWork = kBrainWorkLimit;
  struct Case {
    const char* what;
    const std::vector<std::string>& brain;
    int32_t want;
    BrainStop stop;
    int32_t n;  // where the run got to
  } cases[] = {
      {"gosub nested one too deep", kGosubDown, kGosubDepthLimit + 1, BrainStop::kGosubTooDeep, kGosubDepthLimit},
      {"gosub nested to the limit", kGosubDown, kGosubDepthLimit, BrainStop::kNone, kGosubDepthLimit},
      {"gosub without end", kGosubDown, 1 << 30, BrainStop::kGosubTooDeep, kGosubDepthLimit},
      {"one jump back too many", kGotoBack, kWork + 2, BrainStop::kTooMuchWork, kWork + 1},
      {"jumps back up to the budget", kGotoBack, kWork + 1, BrainStop::kNone, kWork + 1},
      {"gosubs count as well", kGosubLoop, kWork / 2 + 1, BrainStop::kTooMuchWork, kWork / 2},
      {"gosubs and jumps up to the budget", kGosubLoop, kWork / 2, BrainStop::kNone, kWork / 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BrainRig rig;
    ASSERT_TRUE(rig.compile(c.brain)) << rig.error();
    ElementRecord& e = fresh_element();
    local(e, 1) = c.want;
    int32_t result = rig.run(e);
    EXPECT_EQ(brain_stop_reason(), c.stop);
    EXPECT_EQ(local(e, 0), c.n);
    if (c.stop != BrainStop::kNone) {
      EXPECT_EQ(result, 0);
    }
  }
}

TEST(RunGuardTest, AStoppedRunLeavesTheCallerWhole) {
  // After a stop deep in gosubs, the next run starts with a fresh budget and
  // depth, and its code after a call still finds its own return address.
  BrainRig rig;
  ASSERT_TRUE(rig.compile(kGosubDown)) << rig.error();
  ElementRecord& e = fresh_element();
  for (int round = 0; round < 3; ++round) {
    local(e, 0) = 0;
    local(e, 1) = 1 << 30;
    EXPECT_EQ(rig.run(e), 0);
    EXPECT_EQ(brain_stop_reason(), BrainStop::kGosubTooDeep);
    local(e, 0) = 0;
    local(e, 1) = 3;
    rig.run(e);
    EXPECT_EQ(brain_stop_reason(), BrainStop::kNone);
    EXPECT_EQ(local(e, 0), 3);
  }
}

// charge(units) charges a built-in's work and gives -1 when it was paid.
VEXOR_BUILTIN(test_charge) { return brain_charge_work(a1) ? -1 : 0; }
constexpr BuiltinRow kChargeTable[] = {{"charge", 1, 0, 0, test_charge}};

TEST(RunGuardTest, BuiltInChargesSpendTheSameBudgetAndStopTheRun) {
  constexpr int32_t kWork = kBrainWorkLimit;
  // Variables: paid, after (the paid result of a second charge), n.
  struct Case {
    const char* what;
    std::vector<std::string> body;
    BrainStop stop;
    int32_t paid, after, n;
  } cases[] = {
      {"the whole budget in one charge", {"paid=charge(" + std::to_string(kWork) + ")", "n=1"}, BrainStop::kNone, -1, 0, 1},
      {"the next jump back after it finds the budget spent",
       {"paid=charge(" + std::to_string(kWork) + ")", "again:", "n=n+1", "if n<3", "goto again", "endif"},
       BrainStop::kTooMuchWork, -1, 0, 1},
      {"a charge past the budget with no check after it",
       {"paid=charge(" + std::to_string(kWork + 1) + ")", "n=1"}, BrainStop::kTooMuchWork, 0, 0, 1},
      {"a refused charge and a loop after it",
       {"paid=charge(" + std::to_string(kWork + 1) + ")", "again:", "n=n+1", "if n<3", "goto again", "endif"},
       BrainStop::kTooMuchWork, 0, 0, 1},
      {"a stopped run pays for nothing more", {"paid=charge(" + std::to_string(kWork + 1) + ")", "after=charge(0)"},
       BrainStop::kTooMuchWork, 0, 0, 0},
      {"jumps back and charges add up",
       {"again:", "n=n+1", "if n<1001", "goto again", "endif", "paid=charge(" + std::to_string(kWork - 1000) + ")",
        "after=charge(1)"},
       BrainStop::kTooMuchWork, -1, 0, 1001},
  };
  for (BrainCodeMode mode : kBothModes) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(mode_name(mode)) + ": " + c.what);
      BrainRig rig(kChargeTable, mode);
      std::vector<std::string> lines = {"var paid", "var after", "var n"};
      lines.insert(lines.end(), c.body.begin(), c.body.end());
      ASSERT_TRUE(rig.compile(lines)) << rig.error();
      ElementRecord& e = fresh_element();
      rig.run(e);
      EXPECT_EQ(brain_stop_reason(), c.stop);
      EXPECT_EQ(local(e, 0), c.paid);
      EXPECT_EQ(local(e, 1), c.after);
      EXPECT_EQ(local(e, 2), c.n);
      // The next run starts with a whole budget again.
      local(e, 2) = 0;
      rig.compile({"var paid", "paid=charge(" + std::to_string(kWork) + ")"});
      rig.run(e);
      EXPECT_EQ(brain_stop_reason(), BrainStop::kNone);
      EXPECT_EQ(local(e, 0), -1);
    }
  }
  EXPECT_TRUE(brain_charge_work(int64_t{kWork} * 100)) << "outside a brain run nothing is charged";
}

TEST(RunGuardTest, ChecksCostCodeOnlyWhereCodeCanRepeat) {
  // Bytes of a goto or gosub before its label is resolved, of the final
  // return, of a work check and of a depth check.
  constexpr uint32_t kJump = 16, kReturn = 1, kWorkCheck = 13, kDepthCheck = 14;
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    uint32_t bytes;
  } cases[] = {
      {"a jump forward is not counted", {"goto on", "on:"}, kJump + kReturn},
      {"a jump back is", {"back:", "goto back"}, kWorkCheck + kJump + kReturn},
      {"a gosub is counted and checked for depth", {"gosub sub", "sub:"}, kWorkCheck + kDepthCheck + kJump + kReturn},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BrainRig rig;
    ASSERT_TRUE(rig.compile(c.lines)) << rig.error();
    EXPECT_EQ(rig.compiler().code.pos - rig.compiler().brain_start, c.bytes);
  }
}

}  // namespace
}  // namespace vexor::test
