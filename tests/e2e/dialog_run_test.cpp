// The dialog built-ins run through the engine binary, headless, driven by
// input scripts the way a person would use them: keys typed into a prompt,
// the mouse clicking a box's button, a file chosen in the browser. Where a
// script must click, the test lays the screen out with the same toolkit to
// find the place.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/engine_settings.h"
#include "core/engine_state.h"
#include "e2e/project_fixture.h"
#include "platform/profile/profile.h"
#include "platform/window/null_window.h"
#include "ui/bitmap_font.h"
#include "ui/boxes.h"
#include "ui/buttons.h"
#include "ui/dir_listing.h"
#include "ui/list_browser.h"
#include "ui/panel_sheet.h"

namespace vexor {
namespace {

constexpr int kOffsetX = 80, kOffsetY = 60;  // the canvas centred in 800 x 600

// Brain statements run once, on the element's first update.
std::string once(const std::string& statements) {
  return "var done\r\nvar s\r\nvar t\r\nif done=0\r\ndone=1\r\n" + statements + "endif\r\n";
}

class DialogRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(test::run_vexor(dir.path(), {"init", "."}), 0);
    test::write_display_mode(dir, test::kMode800x600);
    engine().data_folder = std::string(VEXOR_KIT_DIR) + "/data/";
    ASSERT_TRUE(ui::font_load(false));
    ASSERT_TRUE(ui::panels_load());
  }
  void TearDown() override {
    engine().window.reset();
    engine().harness = HarnessOptions{};
  }

  // Runs the brain with the script; the run's exit status and the dump.
  int run(const std::string& brain, const std::string& script, std::string* dump) {
    test::write_project(dir, "p", {{"Asker", brain}});
    dir.write("input.txt", script);
    const int status = test::run_vexor(dir.path(), {"run", "p.prj", "--headless", "--input", "input.txt", "--steps",
                                                   "60", "--dump-state", "dump.json"});
    *dump = dir.read("dump.json");
    return status;
  }

  // A click at canvas (x, y) in `step`, released in the next step.
  static std::string click(int step, int x, int y) {
    return std::to_string(step) + " mouse " + std::to_string(x + kOffsetX) + " " + std::to_string(y + kOffsetY) +
           "\n" + std::to_string(step) + " buttons 1\n" + std::to_string(step + 1) + " buttons 0\n";
  }

  test::TempFolder dir;
};

TEST_F(DialogRunTest, InputBoxReturnsTheTypedTextToTheBrain) {
  std::string dump;
  ASSERT_EQ(run(once("s=str_create(20)\r\nstr_copy(s,\"x\",0,-1)\r\nglobal_set(0,input_box(\"Your name?\",s,1))\r\n"
                     "global_set(1,str_comp(s,\"xAlice\",1))\r\nglobal_set(2,str_len(s))\r\n"),
                "2 text Alice\n3 key 28\n", &dump),
            0);
  const std::vector<long long> globals = test::dump_globals(dump);
  ASSERT_GE(globals.size(), 3u);
  EXPECT_EQ(globals[0], 1) << "OK gives 1";
  EXPECT_EQ(globals[1], 0) << "the string holds what was typed after its old text";
  EXPECT_EQ(globals[2], 6);
  EXPECT_EQ(test::dump_int(dump, "logic_steps"), 60) << "the run goes on after the prompt";
}

TEST_F(DialogRunTest, InputBoxLeftWithEscChangesNothing) {
  std::string dump;
  ASSERT_EQ(run(once("s=str_create(20)\r\nstr_copy(s,\"keep\",0,-1)\r\nglobal_set(0,input_box(\"Name?\",s,0))\r\n"
                     "global_set(1,str_comp(s,\"keep\",1))\r\n"),
                "1 text abc\n2 key 1\n", &dump),
            0);
  const std::vector<long long> globals = test::dump_globals(dump);
  EXPECT_EQ(globals[0], 0);
  EXPECT_EQ(globals[1], 0);
}

TEST_F(DialogRunTest, EscAnswersAMsgBoxWithCancelOrElseItsLastButton) {
  struct Case {
    int style;
    long long result, button;
  } cases[] = {
      {0, 1, 1},  // OK
      {1, 0, 2},  // OK, Cancel: Cancel
      {2, 2, 2},  // Yes, No: No
      {3, 0, 3},  // Yes, No, Cancel: Cancel
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    std::string dump;
    ASSERT_EQ(run(once("global_set(0,msg_box(\"Sure?\"," + std::to_string(c.style) + ",0,0))\r\n"), "3 key 1\n",
                  &dump),
              0);
    EXPECT_EQ(test::dump_globals(dump)[0], c.result);
    EXPECT_NE(dump.find("\"box_answers\": [" + std::to_string(c.button) + "]"), std::string::npos);
    EXPECT_EQ(test::dump_int(dump, "logic_steps"), 60) << "Esc answered the box, not the run";
  }
}

TEST_F(DialogRunTest, MsgBoxAnsweredByClickingTheSecondButton) {
  // Lay the same box out here to find its second button.
  platform::InputScript answer_at_once;
  answer_at_once.box_answers.push_back(1);
  engine().window = platform::create_null_window(std::move(answer_at_once));
  engine().harness.headless = true;
  engine().harness.input_file = "script";
  const std::string_view labels[] = {" Yes ", " No "};
  ui::button_box("Play again?", labels, ui::ButtonKeys{});
  const ui::ButtonSlot no = ui::buttons().slots[1];
  const int x = (no.left() + no.x2) / 2, y = (no.y1 + no.y2) / 2;

  std::string dump;
  ASSERT_EQ(run(once("global_set(0,msg_box(\"Play again?\",2,2,0))\r\n"), click(3, x, y), &dump), 0);
  EXPECT_EQ(test::dump_globals(dump)[0], 2) << "No";
  EXPECT_EQ(test::dump_boxes(dump), std::vector<std::string>{"Play again?"});
  EXPECT_NE(dump.find("\"box_answers\": [2]"), std::string::npos);
}

// Two files whose names differ only in letter case list as the same text;
// each row still hands back its own file's name, byte for byte.
TEST_F(DialogRunTest, FileBoxReturnsTheNameOnDiskOfNamesDifferingInCase) {
  dir.write("pick/upper.txt", "1");
  dir.write("pick/Upper.TXT", "2");
  const ui::ListBrowserLayout l = ui::list_browser_layout();
  for (const auto& [row, name] : {std::pair{0, "Upper.TXT"}, std::pair{1, "upper.txt"}}) {
    std::string dump;
    ASSERT_EQ(run(once("s=str_create(300)\r\nt=str_create(300)\r\nstr_copy(s,\"pick\\\\\",0,-1)\r\n"
                       "global_set(0,file_box(s,\"All files\",0))\r\n"
                       "str_copy(t,s,str_len(s)-9,9)\r\nglobal_set(1,str_comp(t,\"" +
                       std::string(name) + "\",1))\r\n"),
                  click(2, l.list_x + 10, l.row_y(row) + l.row / 2), &dump),
              0);
    const std::vector<long long> globals = test::dump_globals(dump);
    EXPECT_EQ(globals[0], -1) << name << " was chosen";
    EXPECT_EQ(globals[1], 0) << "the path ends in " << name;
  }
}

TEST_F(DialogRunTest, FileBoxChoosesAFileTwoFoldersDown) {
  // a/ holds b/ and a file; b/ holds c/ and d/; c/ holds 25 files, so the
  // one wanted is found by type-ahead.
  dir.write("a/zz.txt", "z");
  dir.write("a/b/d/keep.txt", "k");
  for (char c = 'a'; c <= 'y'; ++c) dir.write(std::string("a/b/c/") + c + "file.txt", "f");
  dir.write("a/b/c/target.txt", "t");
  const ui::ListBrowserLayout l = ui::list_browser_layout();
  auto row = [&](int i) { return l.row_y(i) + l.row / 2; };
  const int x = l.list_x + 10;
  const std::vector<ui::DirEntry> in_c = ui::list_folder(dir.file("a/b/c/"), "*.*")->entries;
  const int target = static_cast<int>(
      std::find_if(in_c.begin(), in_c.end(), [](const ui::DirEntry& e) { return e.name == "target.txt"; }) -
      in_c.begin());
  const int top = std::min(target, static_cast<int>(in_c.size()) - ui::kBrowserRows);
  ASSERT_GT(top, 0) << "type-ahead must scroll";
  // In a/: b is row 0. In b/: d is row 1, Backspace goes back, c is row 0.
  // In c/: 't' scrolls, then the target's row is clicked.
  const std::string script = click(2, x, row(0)) + click(5, x, row(1)) + "8 key 14\n" + click(10, x, row(0)) +
                             "13 key 20 t\n" + click(15, x, row(target - top));
  std::string dump;
  ASSERT_EQ(run(once("s=str_create(300)\r\nt=str_create(300)\r\nstr_copy(s,\"a\\\\\",0,-1)\r\n"
                     "global_set(0,file_box(s,\"All files\",0))\r\nglobal_set(1,file_exists(s))\r\n"
                     "str_copy(t,s,str_len(s)-16,16)\r\nglobal_set(2,str_comp(t,\"a/b/c/target.txt\",1))\r\n"),
                script, &dump),
            0);
  const std::vector<long long> globals = test::dump_globals(dump);
  EXPECT_EQ(globals[0], -1) << "a file was chosen";
  EXPECT_EQ(globals[1], -1) << "the path names the file";
  EXPECT_EQ(globals[2], 0) << "the path ends in the file two folders down";
}

TEST_F(DialogRunTest, AScriptThatEndsWhileABoxWaitsEndsTheJobSaying) {
  std::string dump;
  EXPECT_EQ(run(once("global_set(0,msg_box(\"Still there?\",1,0,0))\r\n"), "1 mouse 5 5\n", &dump), 1);
  EXPECT_EQ(test::dump_boxes(dump), std::vector<std::string>{"Still there?"}) << "the dump is still written";
}

}  // namespace
}  // namespace vexor
