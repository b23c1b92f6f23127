// Built-ins that would outrun a step through the engine binary: their work
// is charged to the brain's step budget, so a brain that copies a gigabyte or
// opens media files by the hundred every step ends through the run-time
// error box, with the dump and the end-of-run files written, long before the
// work it asked for is done.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <climits>
#include <string>
#include <vector>

#include "e2e/project_fixture.h"
#include "support/media_maker.h"

namespace vexor::test {
namespace {

constexpr int kLocal0 = 255;  // the first declared variable
constexpr char kStopBox[] =
    "'Greedy' brain stopped!|Too much work in one step (10000000 units of jumps back, gosubs, executes and "
    "built-in work at most)!";

struct Ended {
  int status = -1;
  long peak_kib = 0;  // the engine's largest resident set
};

// Runs p.prj headless for `steps` steps with a state dump.
Ended run_project(const TempFolder& dir, int steps) {
  const int pid = start_vexor(dir.path(), {"run", "p.prj", "--headless", "--dump-state", "dump.json", "--steps",
                                           std::to_string(steps)});
  Ended ended;
  int status = 0;
  rusage usage{};
  if (::wait4(pid, &status, 0, &usage) == pid && WIFEXITED(status)) ended.status = WEXITSTATUS(status);
  ended.peak_kib = usage.ru_maxrss;
  return ended;
}

TEST(WorkBudgetRunTest, BuiltInWorkBeyondTheStepBudgetEndsTheRunThroughTheErrorBox) {
  struct Case {
    const char* what;
    std::vector<std::string> brain;
    long long brain_count;  // local 0 when the run ended: the brain is stopped in
                            // each of the four silent steps and in the first step
  } cases[] = {
      // Two arrays of 1 GB (zeroed pages the system hands over untouched),
      // then a copy of one into the other every step: 67 million units.
      {"a_copy of 1 GB a step",
       {"var n", "if n=0", "a_create(268435456)", "a_create(268435456)", "endif", "n=n+1",
        "a_copy(0,1,0,0,268435456)"},
       5},
      // 200 media opens a step: the tenth is refused, and the jump back after
      // it stops the brain.
      {"200 play_task a step",
       {"var n", "var k", "k=0", "again:", "play_task(\"song.mid\")", "n=n+1", "k=k+1", "if k<200", "goto again",
        "endif"},
       5 * 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder dir;
    ASSERT_EQ(run_vexor(dir.path(), {"init", "."}), 0);
    dir.write("song.mid", midi_song(4));
    write_project(dir, "p", {{"Greedy", brain_lines(c.brain)}, {"Counter", "var n\r\nn=n+1\r\n"}});
    const Ended ended = run_project(dir, 20);
    ASSERT_EQ(ended.status, 0);
    const std::string dump = dir.read("dump.json");
    EXPECT_EQ(dump_int(dump, "exit_code"), INT32_MIN);
    EXPECT_EQ(dump_int(dump, "logic_steps"), 1);
    EXPECT_EQ(dump_boxes(dump), std::vector<std::string>{kStopBox});
    EXPECT_EQ(dump_record(dump, 0, kLocal0), c.brain_count);
    EXPECT_EQ(dump_record(dump, 1, kLocal0), 5) << "the other element runs on in those steps";
    EXPECT_EQ(dir.read("temp/wasok.dat"), "wasok\r\n");
    EXPECT_LT(ended.peak_kib, test::engine_memory_ceiling_mb(300) * 1024) << "the refused work was never started";
  }
}

}  // namespace
}  // namespace vexor::test
