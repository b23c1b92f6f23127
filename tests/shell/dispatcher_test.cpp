/*
 * Tests run_dispatcher, which reads a job (project path, run mode, element) from runmode.ini in
 * the working folder and acts on it. Each test sets up engine state for a three-step headless run
 * and installs an ObservingWindow, which counts window pumps during the run's logic steps. The
 * tests then inspect the files written, the loaded project, the arena's collision map and the
 * message boxes. Further tests cover read_run_mode_file's handling of missing and short files, and
 * the end and track message texts.
 */
#include <gtest/gtest.h>

#include <limits>

#include "platform/fs/fs.h"
#include "core/arena.h"
#include "core/run_state.h"
#include "shell/dispatcher.h"
#include "shell/job_texts.h"
#include "shell/run_mode_file.h"
#include "core/engine_state.h"
#include "support/temp_folder.h"
#include "world/line_fields.h"
#include "world/project.h"
#include "world/world_texts.h"

namespace vexor {
namespace {

// A headless window that notes, at every pump, whether the run's wasok file exists.
class ObservingWindow final : public platform::Window {
 public:
  // `watched` is the full path of the file checked at every counted pump.
  explicit ObservingWindow(std::string watched) : watched_(std::move(watched)) {}
  // Counts the pumps of the run's logic steps only.
  void set_step(int64_t step) override { running_ = step >= 0; }
  // Pumps outside the run's logic steps are ignored entirely. The during_run hook runs before
  // counting, so state it changes is seen at that same pump.
  void pump(const std::function<void(const platform::WindowMessage&)>&) override {
    if (!running_) return;
    // The hook stands in for code that runs while the run is going, such as a brain changing the
    // collision map.
    if (during_run) during_run();
    ++pumps;
    if (fs::exists(watched_)) ++pumps_with_file;
  }
  bool key_down(int) const override { return false; }
  platform::MouseState mouse() const override { return {}; }
  void set_mouse(int, int) override {}
  void show_cursor(bool) override {}
  platform::JoystickState joystick(int) override { return {}; }
  bool headless() const override { return true; }
  int pumps = 0;
  int pumps_with_file = 0;
  std::function<void()> during_run;

 private:
  std::string watched_;
  bool running_ = false;
};

// Each test gets a fresh temp folder as both the working folder and the parent of the data folder.
class DispatcherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EngineState& s = engine();
    s.working_folder = dir.path();
    s.data_folder = dir.path() + "data/";
    s.harness = HarnessOptions{};
    s.harness.headless = true;
    // Three logic steps per run, which is the lower bound on pumps checked in the run-mode-one
    // test.
    s.harness.steps = 3;
    s.clock = std::make_unique<Clock>(true);
    s.exit_code = -1;
    s.message_boxes.clear();
    s.stand_alone = false;
    // The engine owns the window; `observer` is a non-owning pointer that stays valid until
    // TearDown resets it.
    auto window = std::make_unique<ObservingWindow>(dir.file("temp/wasok.dat"));
    observer = window.get();
    s.window = std::move(window);
    // -1 means no elements are loaded, so a mode that loads nothing leaves this value unchanged.
    project().last = -1;
  }
  // Destroys the window here, so the observer cannot outlive the test that used it.
  void TearDown() override { engine().window.reset(); }

  // Writes runmode.ini into the working folder, where run_dispatcher looks for it.
  void job(const std::string& project_path, int mode, int element) {
    ASSERT_TRUE(write_run_mode_file(dir.file("runmode.ini"), RunModeFile{project_path, mode, element}));
  }

  test::TempFolder dir;
  ObservingWindow* observer = nullptr;
};

TEST_F(DispatcherTest, RunModeOneDeletesWasokDuringTheRunAndWritesItAfter) {
  dir.write("temp/wasok.dat", "stale");
  // The project file does not exist, and the run still proceeds with a default project.
  job(dir.file("missing.prj"), 1, 0);
  run_dispatcher();
  EXPECT_GE(observer->pumps, 3);  // the three logic steps, and the input flush at the end
  // Zero pumps saw the file, so the stale wasok file was deleted before the first logic step and
  // was not recreated until the run ended.
  EXPECT_EQ(observer->pumps_with_file, 0);
  EXPECT_EQ(dir.read("temp/wasok.dat"), "wasok\r\n");
  // A missing project runs with the one default camera.
  EXPECT_EQ(project().last, 0);
  EXPECT_EQ(line_field(project().lines[0], 1), "Camera");
  EXPECT_TRUE(engine().message_boxes.empty());  // exit code -1 shows no end message
}

TEST_F(DispatcherTest, ARunPutsBackTheCollisionMapItChanged) {
  job(dir.file("missing.prj"), 1, 0);
  // A brain's change, made while the run's steps go on.
  observer->during_run = [] {
    // Checks run_state so that only changes made during the run itself are counted.
    if (run_state().running) arena().collision_map[3 * 256 + 4] = 9;
  };
  run_dispatcher();
  // After the run the cell is back to 0. No .col file is written for the missing project, so the
  // map is restored in memory and not saved.
  EXPECT_EQ(arena().collision_map[3 * 256 + 4], 0);
  EXPECT_FALSE(fs::exists(dir.file("missing.col")));
}

TEST_F(DispatcherTest, RunModeTenLoadsNothingAndWritesNothing) {
  // A one-line header, then an element count of 0.
  dir.write("game.prj", ";x\r\n0\r\n");
  job(dir.file("game.prj"), 10, 0);
  auto before = test::list_files(dir.path());
  run_dispatcher();
  // The file listing, taken after runmode.ini was written, must be unchanged by the run, so mode
  // ten leaves no file behind.
  EXPECT_EQ(test::list_files(dir.path()), before);
  EXPECT_EQ(project().last, -1);
}

TEST_F(DispatcherTest, RunModeFourLoadsTheProjectWithoutSavingIt) {
  std::string line = default_camera_line();
  set_line_field(&line, 1, "Eye");
  // A header, an element count of 1, the camera's line, and then what follows as the project
  // file's remaining lines.
  std::string file = ";My game\r\n1\r\n" + line_to_file(line) + "\r\n|1|\r\n@0\r\nreturn\r\n";
  dir.write("game.prj", file);
  job(dir.file("game.prj"), 4, 0);
  run_dispatcher();
  EXPECT_EQ(project().last, 0);
  EXPECT_EQ(line_field(project().lines[0], 1), "Eye");
  EXPECT_EQ(project().header_text, "My game");
  // The project file is byte-for-byte unchanged and no collision map is created.
  EXPECT_EQ(dir.read("game.prj"), file);
  EXPECT_FALSE(fs::exists(dir.file("game.col")));
}

TEST_F(DispatcherTest, EditingModesSaveWhatTheyLoad) {
  std::string line = default_camera_line();
  // A project with one camera, whose trailing `x = 1` line must survive a load and save.
  dir.write("game.prj", ";h\r\n1\r\n" + line_to_file(line) + "\r\n|1|\r\n@0\r\nx = 1\r\n");
  job(dir.file("game.prj"), 2, 0);
  run_dispatcher();
  // Mode two saves the collision map and both preferences files under data/.
  EXPECT_TRUE(fs::exists(dir.file("game.col")));
  EXPECT_TRUE(fs::exists(dir.file("data/vexor.ini")));
  EXPECT_TRUE(fs::exists(dir.file("data/curpaths.ini")));
  std::string saved = dir.read("game.prj");
  EXPECT_NE(saved.find("@0\r\nx = 1\r\n"), std::string::npos) << saved;
}

// A job whose project cannot be taken whole does nothing and writes nothing:
// no run, no wasok file, no preferences, no project or collision map.
TEST_F(DispatcherTest, AJobOnAProjectItCannotTakeWholeWritesNothing) {
  // 300 elements, above the limit of 256 quoted in the expected message.
  std::string many = ";h\r\n300\r\n";
  for (int i = 0; i < 300; ++i) many += line_to_file(default_camera_line()) + "\r\n";
  dir.write("big.prj", many + "|1|\r\n");
  dir.write("q.col", "a collision map");
  const struct {
    std::string project;
    int mode;
    std::string box;
  } rows[] = {
      {dir.file("q.col"), 5, world_text::not_a_project_path(dir.file("q.col"))},
      {dir.file("ab"), 2, world_text::not_a_project_path(dir.file("ab"))},
      {dir.file("big.prj"), 5, world_text::too_many_elements(dir.file("big.prj"), 300, 256)},
      {dir.file("big.prj"), 1, world_text::too_many_elements(dir.file("big.prj"), 300, 256)},
  };
  // The same test folder is used for all rows. message_boxes is cleared per row so that each row
  // expects exactly its own single message.
  for (const auto& r : rows) {
    SCOPED_TRACE(r.project + " in run mode " + std::to_string(r.mode));
    engine().message_boxes.clear();
    job(r.project, r.mode, 0);
    // The listing is taken after runmode.ini is written, so only changes made by the dispatcher
    // itself would show.
    auto before = test::list_files(dir.path());
    run_dispatcher();
    EXPECT_EQ(test::list_files(dir.path()), before);
    EXPECT_EQ(engine().message_boxes, std::vector<std::string>{r.box});
    // The observer is shared across rows, so this pump count is cumulative. It staying at 0 shows
    // that no row started a run.
    EXPECT_EQ(observer->pumps, 0) << "no run";
  }
  EXPECT_EQ(dir.read("q.col"), "a collision map");
}

TEST(RunModeFile, MissingShortAndLongFiles) {
  test::TempFolder dir;
  // A missing or absent line gives an empty path, mode 0 and element -1. Lines after the third are
  // ignored.
  struct Case {
    const char* content;  // nullptr: no file
    const char* project;
    int mode, element;
  } cases[] = {
      {nullptr, "", 0, -1},
      {"a.prj\r\n", "a.prj", 0, -1},
      {"a.prj\r\n4\r\n", "a.prj", 4, -1},
      {"/p/a.prj\r\n13\r\n7\r\nextra\r\nmore\r\n", "/p/a.prj", 13, 7},
  };
  for (const Case& c : cases) {
    std::string path = dir.file("runmode.ini");
    // Removes the file left by the previous case so that the nullptr case really has no file.
    std::remove(path.c_str());
    if (c.content) dir.write("runmode.ini", c.content);
    RunModeFile f = read_run_mode_file(path);
    EXPECT_EQ(f.project_path, c.project);
    EXPECT_EQ(f.run_mode, c.mode);
    EXPECT_EQ(f.element, c.element);
  }
}

// -1 and INT32_MIN give no message. -2 and -3 have fixed texts, and every other value, including 0
// and negative ones such as -4, names a sub-project.
TEST(JobTexts, EndMessagesByExitCode) {
  struct Case {
    int32_t exit_code;
    const char* text;  // nullptr: no message
  } cases[] = {
      {-1, nullptr},
      {std::numeric_limits<int32_t>::min(), nullptr},
      {-2, "When compiled, exit to end screen"},
      {-3, "When compiled, exit directly to Windows"},
      {7, "When compiled, exit to sub-project 7"},
      {0, "When compiled, exit to sub-project 0"},
      {-4, "When compiled, exit to sub-project -4"},
  };
  for (const Case& c : cases) {
    auto text = end_message_text(c.exit_code);
    if (c.text) {
      ASSERT_TRUE(text.has_value()) << c.exit_code;
      EXPECT_EQ(*text, c.text);
    } else {
      EXPECT_FALSE(text.has_value()) << c.exit_code;
    }
  }
}

// 720 × 12 + 719 = 9359, which would be 12.999 seconds at 720 per second. Only the 12 whole
// seconds appear, so the fraction is dropped, not rounded.
TEST(JobTexts, TrackMessageCountsWholeSeconds) {
  EXPECT_EQ(track_message_text(720 * 12 + 719),
            "A 12 seconds track was successfully recorded!|Use the 'Save Recorded Track As' tool to|"
            "save it as a new track-type element's aspect");
}

}  // namespace
}  // namespace vexor
