// The engine binary driven as a user or the front-end drives it.
#include <gtest/gtest.h>

#include <algorithm>

#include "e2e/project_fixture.h"
#include "support/temp_folder.h"

namespace vexor {
namespace {

using test::dump_int;

// Init's files must show up in the listing, which the data/sinusbig.bin check confirms; after a
// mode 10 job the folder may differ only by the two settings files. The two names are appended to
// the end of the list, so it is sorted again before it is compared with a fresh listing.
TEST(Harness, InitThenRunModeTenWritesNothingButTheJobFileAndTheSettings) {
  test::TempFolder dir;
  ASSERT_EQ(test::run_vexor(dir.path(), {"init", "game"}), 0);
  std::string game = dir.file("game/");
  auto before = test::list_files(game);
  EXPECT_NE(std::find(before.begin(), before.end(), "data/sinusbig.bin"), before.end());
  ASSERT_EQ(test::run_vexor(game, {"job", "--mode", "10", "--headless"}), 0);
  before.push_back("runmode.ini");
  before.push_back("config.ini");  // read and written back at every start
  std::sort(before.begin(), before.end());
  EXPECT_EQ(test::list_files(game), before);
}

// The front-end's run mode 1 on a project that is not there: one default
// camera, as the editing front-end expects.
TEST(Harness, RunEndsOnScriptedEscapeOrStepLimitAndDumpsState) {
  // Script steps count from 0. Esc in step 4 ends the run after that step, which makes 5 logic
  // steps; with --steps 30 the Esc still ends it at 5, and with --steps 0 the script is never
  // reached.
  test::TempFolder dir;
  dir.write("esc.txt", "# Esc in step 4\n4 key 1\n");
  struct Case {
    std::vector<std::string> extra;
    long long steps;
  } cases[] = {
      {{"--input", "esc.txt"}, 5},
      {{"--steps", "12"}, 12},
      {{"--steps", "30", "--input", "esc.txt"}, 5},
      {{"--steps", "0", "--input", "esc.txt"}, 0},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{"job", "--mode", "1", "--project", "none.prj", "--headless", "--dump-state", "dump.json"};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    ASSERT_EQ(test::run_vexor(dir.path(), args), 0);
    std::string dump = dir.read("dump.json");
    EXPECT_EQ(dump_int(dump, "logic_steps"), c.steps) << dump.substr(0, 200);
    EXPECT_EQ(dump_int(dump, "exit_code"), -1);
    EXPECT_NE(dump.find("\"wasok\": \"wasok\\r\\n\""), std::string::npos);
    EXPECT_NE(dump.find("\"name\": \"Camera\""), std::string::npos);
  }
}

// Exit code 2 marks a bad command line: no project, a job without a mode, a negative step count.
// Exit code 1 marks an input script that cannot be used, whether it has an unknown verb or the
// file is missing.
TEST(Harness, BadCommandLinesAndScriptsAreRefused) {
  test::TempFolder dir;
  dir.write("bad.txt", "3 jump 5\n");
  EXPECT_EQ(test::run_vexor(dir.path(), {"run"}), 2);
  EXPECT_EQ(test::run_vexor(dir.path(), {"job", "--headless"}), 2);
  EXPECT_EQ(test::run_vexor(dir.path(), {"run", "a.prj", "--steps", "-1"}), 2);
  EXPECT_EQ(test::run_vexor(dir.path(), {"job", "--mode", "1", "--project", "a.prj", "--headless", "--input", "bad.txt"}), 1);
  EXPECT_EQ(test::run_vexor(dir.path(), {"job", "--mode", "1", "--project", "a.prj", "--headless", "--input", "missing.txt"}), 1);
}

}  // namespace
}  // namespace vexor
