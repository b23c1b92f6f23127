// Projects run through the engine binary, headless, checked by their dumps.
#include <gtest/gtest.h>

#include <cstdint>

#include "e2e/project_fixture.h"

namespace vexor {
namespace {

using test::ElementSpec;

class RunTest : public ::testing::Test {
 protected:
  // Each test starts in a folder set up by "init .".
  void SetUp() override { ASSERT_EQ(test::run_vexor(dir.path(), {"init", "."}), 0); }

  // Runs p.prj headless with extra arguments; the dump's text.
  std::string run(std::vector<std::string> extra) {
    std::vector<std::string> args{"run", "p.prj", "--headless", "--dump-state", "dump.json"};
    args.insert(args.end(), extra.begin(), extra.end());
    // EXPECT rather than ASSERT, so the dump is still read after a non-zero exit.
    EXPECT_EQ(test::run_vexor(dir.path(), args), 0);
    return dir.read("dump.json");
  }

  test::TempFolder dir;
};

constexpr int kTimer = 43;
// Later declarations count down, so 254 and 253 hold the second and third variables, as the
// frame-rate test reads them.
constexpr int kLocal0 = 255;  // the first declared variable

// Ten steps plus the four silent ones give 14 brain runs, so n and the timer both reach 14. "Off"
// has start flag "0".
TEST_F(RunTest, BrainsRunEveryStepAfterFourSilentOnes) {
  test::write_project(dir, "p", {{"Counter", "var n\r\nn=n+1\r\n"}, {"Off", "var n\r\nn=n+1\r\n", "0"}});
  std::string dump = run({"--steps", "10"});
  EXPECT_EQ(test::dump_int(dump, "logic_steps"), 10);
  EXPECT_EQ(test::dump_record(dump, 0, kLocal0), 14);
  EXPECT_EQ(test::dump_record(dump, 0, kTimer), 14);
  EXPECT_EQ(test::dump_record(dump, 1, kLocal0), 0) << "an element that is off runs no brain";
  EXPECT_EQ(test::dump_record(dump, 1, kTimer), 0);
  // The run writes this file when it ends normally.
  EXPECT_EQ(dir.read("temp/wasok.dat"), "wasok\r\n");
}

TEST_F(RunTest, EscEndsTheRunOnlyWhenItIsTheKeyRead) {
  test::write_project(dir, "p", {{"Camera", ""}});
  // Three keys queued in step 2 ahead of Esc: one is read per step.
  dir.write("keys.txt", "2 key 30 a\n2 key 31 s\n2 key 32 d\n2 key 1\n");
  // Up to 100 steps are allowed, but the run stops at step 6 because Esc waits behind the three
  // keys queued before it.
  std::string dump = run({"--input", "keys.txt", "--steps", "100"});
  EXPECT_EQ(test::dump_int(dump, "logic_steps"), 6);
}

TEST_F(RunTest, GlobalsComeInThroughTheGlobalsFile) {
  test::write_project(dir, "p", {{"Camera", ""}});
  // The file holds 42 and 7, yet only 42 arrives; global 1 stays 0.
  dir.write("temp/globvars.dat", "42\r\n7\r\n");
  std::string dump = run({"--steps", "1"});
  EXPECT_NE(dump.find("\"globals\": [42,0,"), std::string::npos) << "only global 0 is in the range before any globals file call";
}

// The calls with 300 and 10 are out of range and leave the limit at 60, so a, b and c (255, 254,
// 253) all read 60.
TEST_F(RunTest, FrameRateLimitKeepsOnlyRatesFrom15To250) {
  test::write_project(dir, "p", {{"Rates",
                                  "var a\r\nvar b\r\nvar c\r\nmax_framerate_set(60)\r\na=max_framerate()\r\n"
                                  "max_framerate_set(300)\r\nb=max_framerate()\r\nmax_framerate_set(10)\r\n"
                                  "c=max_framerate()\r\n"}});
  std::string dump = run({"--steps", "1"});
  EXPECT_EQ(test::dump_record(dump, 0, 255), 60);
  EXPECT_EQ(test::dump_record(dump, 0, 254), 60);
  EXPECT_EQ(test::dump_record(dump, 0, 253), 60);
}

// Good runs 3 + 4 silent = 7 times. Bad fails to compile on "n=(" and does nothing at all, not
// even the n=n+1 that comes before it.
TEST_F(RunTest, AFailingBrainIsReportedAndDoesNothingWhileOthersRun) {
  test::write_project(dir, "p", {{"Good", "var n\r\nn=n+1\r\n"}, {"Bad", "var n\r\nn=n+1\r\nn=(\r\n"}});
  std::string dump = run({"--steps", "3"});
  EXPECT_EQ(test::dump_record(dump, 0, kLocal0), 7);
  EXPECT_EQ(test::dump_record(dump, 1, kLocal0), 0);
  std::vector<std::string> boxes = test::dump_boxes(dump);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("Bad"), std::string::npos) << boxes[0];
}

// exit(-2) fires at n = 6, which is 4 silent steps plus 2, so 2 steps. exit(7) fires at n = 5, so
// 1 step. exit(-1) fires every step, yet the run goes on for all 8 steps with no box.
TEST_F(RunTest, ExitCodesEndTheRunOrKeepItGoing) {
  struct Case {
    const char* brain;
    long long exit_code, steps;
    std::vector<std::string> boxes;
  } cases[] = {
      {"var n\r\nn=n+1\r\nif n=6\r\nexit(-2)\r\nendif\r\n", -2, 2, {"When compiled, exit to end screen"}},
      {"exit(-1)\r\n", -1, 8, {}},
      {"var n\r\nn=n+1\r\nif n=5\r\nexit(7)\r\nendif\r\n", 7, 1, {"When compiled, exit to sub-project 7"}},
  };
  for (const Case& c : cases) {
    test::write_project(dir, "p", {{"Quitter", c.brain}});
    std::string dump = run({"--steps", "8"});
    EXPECT_EQ(test::dump_int(dump, "exit_code"), c.exit_code) << c.brain;
    EXPECT_EQ(test::dump_int(dump, "logic_steps"), c.steps) << c.brain;
    EXPECT_EQ(test::dump_boxes(dump), c.boxes) << c.brain;
    EXPECT_EQ(dir.read("temp/wasok.dat"), "wasok\r\n");
  }
}

TEST_F(RunTest, ABrainThatNeverReturnsEndsTheRunThroughTheRuntimeErrorBox) {
  // The runaway brain is stopped in each of the four silent steps and in the
  // first step, which ends the run; the other element runs in all five.
  struct Case {
    const char* what;
    std::string brain;
    std::string box;
    // For the gosub case, each stop leaves 1024 increments, and 5 stops give 5 * 1024. For the
    // goto case, each stop leaves 10000001.
    long long count;
  } cases[] = {
      {"gosub without end", "var n\r\ngosub down\r\nreturn\r\ndown:\r\nn=n+1\r\ngosub down\r\nreturn\r\n",
       "'Runaway' brain stopped!|Subroutines nested too deeply (1024 gosub levels at most)!", 5 * 1024},
      {"goto loop", "var n\r\nagain:\r\nn=n+1\r\ngoto again\r\n",
       "'Runaway' brain stopped!|Too much work in one step (10000000 units of jumps back, gosubs, executes and built-in work at most)!",
       5 * 10000001LL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::write_project(dir, "p", {{"Runaway", c.brain}, {"Counter", "var n\r\nn=n+1\r\n"}});
    // This snapshot shows that the failed run leaves p.prj unchanged.
    const std::string project = dir.read("p.prj");
    std::string dump = run({"--steps", "100"});
    EXPECT_EQ(test::dump_int(dump, "exit_code"), INT32_MIN);
    EXPECT_EQ(test::dump_int(dump, "logic_steps"), 1);
    EXPECT_EQ(test::dump_boxes(dump), std::vector<std::string>{c.box});
    EXPECT_EQ(test::dump_record(dump, 0, kLocal0), c.count);
    EXPECT_EQ(test::dump_record(dump, 1, kLocal0), 5);
    EXPECT_EQ(dir.read("temp/wasok.dat"), "wasok\r\n");
    EXPECT_EQ(dir.read("p.prj"), project);
  }
}

// Switch reaches n = 3 in the third silent step, so Counted has run twice and its timer stays at
// 2. Switch's own timer goes on to 4 + 6 = 10.
TEST_F(RunTest, ADisabledElementKeepsItsTimer) {
  test::write_project(dir, "p", {{"Switch", "var n\r\nn=n+1\r\nif n=3\r\ndisable(element#1)\r\nendif\r\n"},
                                 {"Counted", "var m\r\nm=m+1\r\n"}});
  std::string dump = run({"--steps", "6"});
  // Element 1 runs in the first two silent steps, then element 0 disables it.
  EXPECT_EQ(test::dump_record(dump, 1, kTimer), 2);
  EXPECT_EQ(test::dump_record(dump, 1, kLocal0), 2);
  EXPECT_EQ(test::dump_record(dump, 0, kTimer), 10);
}

}  // namespace
}  // namespace vexor
