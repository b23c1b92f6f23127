// The bundled star_catcher example, played through the engine binary by
// input scripts: the title, the menu (a list box), a round of ten falling
// stars steered with the arrow keys, the name prompt (an input box) and the
// high-score list that the globals files keep in hiscores.txt. The screens a
// player sees are kept as goldens.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/project_fixture.h"
#include "support/golden.h"

namespace vexor {
namespace {

constexpr int kGame = 0;  // the camera runs the game
// The game brain's variables: local n is record integer 255 - n.
constexpr int kState = 255, kStars = 254, kCaught = 253, kNewest = 241;
constexpr int kScoresShown = 4;
constexpr int kRows = 10;
constexpr int kSteps = 3000;  // more than a round and its boxes take; the scripts end earlier

const char* const kProject = "projects/star_catcher/star_catcher.prj";

struct Row {
  int32_t score;
  std::string name;
};

// A name as the brain keeps it: its first twelve bytes in three globals.
std::vector<int32_t> packed(const std::string& name) {
  char bytes[12] = {};
  std::memcpy(bytes, name.data(), std::min<size_t>(name.size(), sizeof bytes));
  std::vector<int32_t> words(3);
  std::memcpy(words.data(), bytes, sizeof bytes);
  return words;
}

// The globals file of a high-score table: per row its score and name, one
// value a line, ten rows.
std::string scores_file(const std::vector<Row>& rows) {
  std::string text;
  for (int i = 0; i < kRows; ++i) {
    const Row row = i < static_cast<int>(rows.size()) ? rows[size_t(i)] : Row{0, ""};
    text += std::to_string(row.score) + "\r\n";
    for (int32_t word : packed(row.name)) text += std::to_string(word) + "\r\n";
  }
  return text;
}

class StarCatcherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(test::run_vexor(dir.path(), {"init", "."}), 0);
    // 32 bits a pixel: the pictures as the game draws them, without the
    // 16-bit modes' rounding.
    test::write_display_mode(dir, test::kMode640x480x32);
    std::ifstream in(VEXOR_SOURCE_DIR "/examples/star_catcher/star_catcher.prj", std::ios::binary);
    std::ostringstream project;
    project << in.rdbuf();
    ASSERT_FALSE(project.str().empty());
    dir.write(kProject, project.str());
  }

  // Runs the game with the input script; the exit status. The dump is in
  // dump.json, the picture in NAME.png.
  int play(const std::string& script, const std::string& name, std::vector<std::string> extra = {}) {
    dir.write("input.txt", script);
    std::vector<std::string> args{"run",          kProject,    "--headless", "--input", "input.txt",
                                  "--dump-state", "dump.json", "--screenshot", name + ".png"};
    args.insert(args.end(), extra.begin(), extra.end());
    return test::run_vexor(dir.path(), args);
  }

  void expect_golden(const std::string& name) {
    test::expect_screenshot_golden(dir.file(name + ".png"), "tests/e2e/golden", name);
  }

  test::TempFolder dir;
};

// Enter on the title (script step 5) opens the menu; F1 in the menu plays.
// The basket starts under the first star, which it catches standing still;
// the second star falls near the right edge, so Right is held while it
// falls. Ann types her name into the prompt after the round and Enter
// confirms it; Esc on the list ends the run.
TEST_F(StarCatcherTest, ARoundEndsInTheHighScoreListSavedInTheGlobalsFile) {
  const std::vector<Row> before = {{9, "Cy"}, {3, "Bo"}, {1, "Di"}};
  dir.write("hiscores.txt", scores_file(before));
  const std::string script =
      "5 key 28\n"
      "9 key 59\n"
      "110 down 77\n"
      "140 up 77\n"
      "2000 text Ann\n"
      "2001 key 28\n"
      "2010 key 1\n";
  ASSERT_EQ(play(script, "star_catcher_scores", {"--steps", std::to_string(kSteps)}), 0);
  const std::string dump = dir.read("dump.json");
  EXPECT_EQ(test::dump_record(dump, kGame, kState), kScoresShown);
  EXPECT_EQ(test::dump_record(dump, kGame, kStars), 10) << "a round is ten stars";
  const long long caught = test::dump_record(dump, kGame, kCaught);
  EXPECT_GE(caught, 2) << "the first star falls into the basket, the second after Right was held";
  EXPECT_LE(caught, 10);

  // Ann's row goes in below every row that scored as much, and the rows
  // after it move down.
  const auto place = std::count_if(before.begin(), before.end(), [&](const Row& r) { return r.score >= caught; });
  std::vector<Row> after(before.begin(), before.begin() + place);
  after.push_back({static_cast<int32_t>(caught), "Ann"});
  after.insert(after.end(), before.begin() + place, before.end());
  EXPECT_EQ(dir.read("hiscores.txt"), scores_file(after));
  EXPECT_EQ(test::dump_record(dump, kGame, kNewest), place) << "her row is the one shown highlighted";
  expect_golden("star_catcher_scores");
}

TEST_F(StarCatcherTest, TheTitleWaitsForEnter) {
  ASSERT_EQ(play("", "star_catcher_title", {"--steps", "60"}), 0);
  EXPECT_EQ(test::dump_record(dir.read("dump.json"), kGame, kState), 0);
  expect_golden("star_catcher_title");
}

// A script that stops while a box waits ends the job with status 1 and
// leaves the box on the picture; the pointer is moved to a corner first.
TEST_F(StarCatcherTest, TheMenuAndTheNamePromptAreTheToolkitsBoxes) {
  struct Case {
    const char* golden;
    std::string script;
  } cases[] = {
      {"star_catcher_menu", "0 mouse 630 470\n5 key 28\n"},
      {"star_catcher_prompt", "0 mouse 630 470\n5 key 28\n9 key 59\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.golden);
    EXPECT_EQ(play(c.script, c.golden, {"--steps", std::to_string(kSteps)}), 1);
    expect_golden(c.golden);
  }
  EXPECT_FALSE(std::ifstream(dir.file("hiscores.txt")).good()) << "no name was given, so nothing was saved";
}

// A round that catches nothing asks for no name and saves nothing. The
// basket runs to the left edge at once, and no star falls within its width
// of that edge.
TEST_F(StarCatcherTest, AnEmptyRoundAsksForNoName) {
  ASSERT_EQ(play("5 key 28\n9 key 59\n10 down 75\n2000 key 1\n", "empty", {"--steps", std::to_string(kSteps)}), 0);
  const std::string dump = dir.read("dump.json");
  EXPECT_EQ(test::dump_record(dump, kGame, kCaught), 0);
  EXPECT_EQ(test::dump_record(dump, kGame, kStars), 10);
  EXPECT_EQ(test::dump_record(dump, kGame, kState), kScoresShown);
  EXPECT_FALSE(std::ifstream(dir.file("hiscores.txt")).good());
}

}  // namespace
}  // namespace vexor
