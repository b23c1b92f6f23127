// Network start and pacing through the engine binary: --realtime keeps a
// headless run on the real clock; netmode.ini starts the network before the
// run, and a start that cannot connect asks whether to play unconnected;
// the lan_duel example played by one machine alone.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>

#include "e2e/project_fixture.h"
#include "support/temp_folder.h"

namespace vexor {
namespace {

using test::dump_boxes;
using test::dump_int;

TEST(NetworkRun, RealtimePacesAHeadlessRunAtTheProjectRate) {
  test::TempFolder dir;
  // The clock starts before the process launches, so start-up time counts too and the measured
  // time only bounds the pacing from below.
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(test::run_vexor(dir.path(), {"job", "--mode", "1", "--project", "none.prj", "--headless", "--realtime", "--steps", "30",
                                         "--dump-state", "dump.json"}),
            0);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(dump_int(dir.read("dump.json"), "logic_steps"), 30);
  // Only a lower bound is checked: a slow or loaded machine may take longer, but without pacing a
  // headless run of 30 steps would finish far sooner.
  EXPECT_GE(seconds, 0.9) << "30 steps at 30 a second take a second";
}

// Each case runs in a fresh folder and checks which boxes were shown and how many steps ran: 12
// means the run went ahead unconnected, 0 means it stopped at the question.
TEST(NetworkRun, AStartThatCannotConnectAsksWhetherToPlayUnconnected) {
  const std::vector<std::string> failed = {"Connection failed!", "Could not connect, launch anyway?"};
  struct Case {
    const char* what;
    bool network_ini;
    std::string script;
    std::vector<std::string> boxes;
    long long steps;
  } cases[] = {
      {"network.ini, launched anyway", true, "", failed, 12},
      {"network.ini, declined", true, "answer 1\nanswer 2\n", failed, 0},
      {"network.ini, both boxes left with Esc", true, "1 key 1\n3 key 1\n5 key 1\n7 key 1\n", failed, 0},
      {"the dialog with nobody to answer it", false, "", {"Could not connect, launch anyway?"}, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempFolder dir;
    ASSERT_EQ(test::run_vexor(dir.path(), {"init", "."}), 0);  // boxes drawn and answered by keys
    dir.write("netmode.ini", "\r\n");
    // Mode=1 makes this machine a client, and Timeout=1 keeps its failing search for the session
    // to about a second.
    if (c.network_ini) dir.write("network.ini", "[Settings]\r\nMode=1\r\nTimeout=1\r\nSessionName=x\r\n");
    std::vector<std::string> args = {"job", "--mode", "1", "--project", "none.prj", "--headless", "--steps", "12", "--dump-state", "dump.json"};
    // An empty script passes no --input at all, so the boxes are left with nobody to answer them.
    if (!c.script.empty()) {
      dir.write("input.txt", c.script);
      args.insert(args.end(), {"--input", "input.txt"});
    }
    ASSERT_EQ(test::run_vexor(dir.path(), args), 0);
    const std::string dump = dir.read("dump.json");
    EXPECT_EQ(dump_boxes(dump), c.boxes);
    EXPECT_EQ(dump_int(dump, "logic_steps"), c.steps);
  }
}

// A missing file gives an empty string rather than an error, which is why each caller asserts the
// text is not empty.
std::string example_file(const std::string& name) {
  std::ifstream in(std::string(VEXOR_SOURCE_DIR) + "/examples/lan_duel/" + name, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

TEST(NetworkRun, LanDuelAloneDrivesRedAndCountsGreetings) {
  constexpr int kRed = 1, kBlue = 2, kPositionX = 3, kMachine = 38;
  test::TempFolder dir;
  ASSERT_EQ(test::run_vexor(dir.path(), {"init", "."}), 0);
  const std::string project = example_file("lan_duel.prj");
  ASSERT_FALSE(project.empty());
  dir.write("projects/lan_duel/lan_duel.prj", project);
  for (const char* visual : {"red.v3d", "blue.v3d", "floor.v3d", "line.v3d", "post.v3d"}) {
    const std::string text = example_file(visual);
    ASSERT_FALSE(text.empty()) << visual;
    dir.write(std::string("projects/lan_duel/") + visual, text);
  }
  // Key 77 is held from step 10 to step 40, 30 steps; key 57 is pressed at steps 50 and 60, the
  // two greetings counted in global 20.
  dir.write("input.txt", "10 down 77\n40 up 77\n50 key 57 #32\n60 key 57 #32\n");
  ASSERT_EQ(test::run_vexor(dir.path(), {"run", "projects/lan_duel/lan_duel.prj", "--headless", "--steps", "90",
                                         "--input", "input.txt", "--dump-state", "dump.json"}),
            0);
  const std::string dump = dir.read("dump.json");
  EXPECT_TRUE(dump_boxes(dump).empty()) << "the brains compile and run";
  EXPECT_EQ(test::dump_record(dump, kRed, kMachine), 1);
  EXPECT_EQ(test::dump_record(dump, kBlue, kMachine), 2);
  // Right held for 30 steps at a tenth of a world unit a step.
  EXPECT_EQ(test::dump_record(dump, kRed, kPositionX), -3 * 512000 + 30 * 51200);
  EXPECT_EQ(test::dump_record(dump, kBlue, kPositionX), 3 * 512000) << "Blue belongs to another machine";
  const std::vector<long long> globals = test::dump_globals(dump);
  // A dump whose globals are not all 2048 is not read further, so the indexing below stays in
  // range.
  ASSERT_EQ(globals.size(), 2048u);
  EXPECT_EQ(globals[20], 2) << "two greetings counted as Red's";
  EXPECT_EQ(globals[21], 0);
}

}  // namespace
}  // namespace vexor
