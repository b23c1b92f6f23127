// The harness's screenshot and the settings a run starts from: the picture
// shown after a step, at exactly the display mode's size, the same in every
// run and through the real window as headless; config.ini read and written
// back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "core/engine_settings.h"
#include "e2e/project_fixture.h"
#include "platform/display/display.h"
#include "platform/profile/profile.h"
#include "support/temp_folder.h"

namespace vexor {
namespace {

class ScreenshotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(test::run_vexor(dir_.path(), {"init", "work"}), 0);
    work_ = dir_.file("work/");
    std::filesystem::copy_file(VEXOR_SOURCE_DIR "/examples/every_type/every_type.prj", work_ + "every_type.prj");
  }
  void write_config(int32_t display_mode) {
    profile::ProfileText file;
    file.set_int32(kUserSettingsSection, "DisplayMode", display_mode);
    dir_.write("work/config.ini", file.text());
  }
  int run(std::vector<std::string> extra) {
    std::vector<std::string> args{"run", "every_type.prj", "--headless"};
    args.insert(args.end(), extra.begin(), extra.end());
    return test::run_vexor(work_, args);
  }
  std::optional<int32_t> written(const char* key) const {
    return profile::ProfileText(dir_.read("work/config.ini")).get_int32(kUserSettingsSection, key);
  }

  test::TempFolder dir_;
  std::string work_;
};

TEST_F(ScreenshotTest, ThePictureHasTheChosenDisplayModesSize) {
  struct Row {
    int32_t mode;
    int width, height;
  } rows[] = {{1, 640, 480}, {2, 640, 480}, {4, 800, 600}, {8, 800, 600}, {32, 1024, 768}, {16, 1024, 768}};
  for (const Row& r : rows) {
    write_config(r.mode);
    ASSERT_EQ(run({"--steps", "3", "--screenshot", "shot.png"}), 0) << r.mode;
    std::string error;
    auto png = display::load_png(work_ + "shot.png", &error);
    ASSERT_TRUE(png) << error;
    EXPECT_EQ(png->width(), r.width) << r.mode;
    EXPECT_EQ(png->height(), r.height) << r.mode;
    // Headless, every mode of the table is offered, so the choice stands.
    EXPECT_EQ(written("DisplayMode"), r.mode);
    EXPECT_EQ(written("AvailableDisplayModes"), 63);
  }
}

TEST_F(ScreenshotTest, TheSameRunGivesTheSameBytes) {
  for (std::vector<std::string> extra : {std::vector<std::string>{"--steps", "6"},
                                         std::vector<std::string>{"--steps", "9", "--screenshot-step", "4"},
                                         std::vector<std::string>{"--steps", "9", "--screenshot-step", "0"}}) {
    std::vector<std::string> first = extra, second = extra;
    first.insert(first.end(), {"--screenshot", "a.png"});
    second.insert(second.end(), {"--screenshot", "b.png"});
    ASSERT_EQ(run(first), 0);
    ASSERT_EQ(run(second), 0);
    std::string a = dir_.read("work/a.png");
    EXPECT_GT(a.size(), 100u);
    EXPECT_EQ(a, dir_.read("work/b.png"));
  }
}

TEST_F(ScreenshotTest, AStepTheJobNeverReachesIsAnError) {
  EXPECT_EQ(run({"--steps", "3", "--screenshot", "late.png", "--screenshot-step", "4"}), 1);
  EXPECT_FALSE(std::filesystem::exists(work_ + "late.png"));
  EXPECT_EQ(run({"--steps", "3", "--screenshot-step", "2"}), 2);  // no file named
  EXPECT_EQ(run({"--steps", "3", "--screenshot", "x.png", "--screenshot-step", "-1"}), 2);
  EXPECT_EQ(run({"--steps", "3", "--screenshot", "no/such/folder/x.png"}), 1);
  // The step at which the run ends counts, whatever ends it.
  EXPECT_EQ(run({"--steps", "3", "--screenshot", "end.png", "--screenshot-step", "3"}), 0);
  EXPECT_TRUE(std::filesystem::exists(work_ + "end.png"));
}

// The picture goes through a fresh temporary file: a link planted where a
// fixed temporary name would be is never followed, and an old picture is
// replaced whole.
TEST_F(ScreenshotTest, APlantedLinkBesideThePictureIsNotFollowed) {
  dir_.write("victim.txt", "keep me");
  std::filesystem::create_symlink(dir_.file("victim.txt"), work_ + "shot.png.tmp");
  dir_.write("work/shot.png", "an old picture");
  ASSERT_EQ(run({"--steps", "2", "--screenshot", "shot.png"}), 0);
  EXPECT_TRUE(dir_.read("victim.txt") == "keep me") << "the link's target was written over";
  std::string error;
  const auto picture = display::load_png(work_ + "shot.png", &error);
  ASSERT_TRUE(picture) << error;
  EXPECT_EQ(picture->width(), 640);
}

TEST_F(ScreenshotTest, AMissingConfigIsWrittenBackAdjustedToTheMachine) {
  ASSERT_FALSE(std::filesystem::exists(work_ + "config.ini"));
  ASSERT_EQ(run({"--steps", "1"}), 0);
  EXPECT_EQ(written("AvailableRenderingDevices"), 1);  // the software rasterizer
  EXPECT_EQ(written("RenderingDevice"), 1);
  EXPECT_EQ(written("AvailableDisplayModes"), 63);
  EXPECT_EQ(written("DisplayMode"), 1);
  EXPECT_EQ(written("Filtering"), 3);
  EXPECT_EQ(written("Sound"), 1);
  EXPECT_EQ(written("SoundMixing"), 0);
  EXPECT_EQ(profile::ProfileText(dir_.read("work/config.ini")).get_int32(kEngineSettingsSection, "LegalDisplayModes"), 63);

  // A device number beyond the one device is clamped and written back.
  profile::ProfileText file(dir_.read("work/config.ini"));
  file.set_int32(kUserSettingsSection, "RenderingDevice", 3);
  file.set_int32(kEngineSettingsSection, "LegalDisplayModes", 0);
  file.set_int32(kUserSettingsSection, "DisplayMode", 32);
  dir_.write("work/config.ini", file.text());
  ASSERT_EQ(run({"--steps", "1", "--screenshot", "small.png"}), 0);
  EXPECT_EQ(written("RenderingDevice"), 1);
  EXPECT_EQ(written("DisplayMode"), 1);
  EXPECT_EQ(written("AvailableDisplayModes"), 1);
  std::string error;
  auto png = display::load_png(work_ + "small.png", &error);
  ASSERT_TRUE(png) << error;
  EXPECT_EQ(png->width(), 640);
}

// Step 0 is the run's first picture: the one drawn before the first logic
// step. The run flips it to the screen only with step 1's, so the picture
// shown at step 0 was still the cleared, black screen.
TEST(ScreenshotFirstPictureTest, StepZeroIsTheFirstPictureDrawn) {
  test::TempFolder dir;
  ASSERT_EQ(test::run_vexor(dir.path(), {"init", "."}), 0);
  std::filesystem::create_directories(dir.file("projects/demo"));
  for (const char* name : {"demo.prj", "block.v3d", "crate.v3d"})
    std::filesystem::copy_file(std::string(VEXOR_SOURCE_DIR "/examples/demo/") + name, dir.file("projects/demo/") + name);
  auto shot = [&](std::vector<std::string> extra, const std::string& png) {
    std::vector<std::string> args{"run", "projects/demo/demo.prj", "--headless", "--screenshot", png};
    args.insert(args.end(), extra.begin(), extra.end());
    EXPECT_EQ(test::run_vexor(dir.path(), args), 0) << png;
    return dir.read(png);
  };
  const std::string first = shot({"--steps", "3", "--screenshot-step", "0"}, "first.png");
  EXPECT_EQ(shot({"--steps", "0"}, "none.png"), first) << "a run of no steps leaves its first picture";
  EXPECT_NE(shot({"--steps", "3", "--screenshot-step", "1"}, "one.png"), first) << "the block turns in step 1";
  std::string error;
  auto png = display::load_png(dir.file("first.png"), &error);
  ASSERT_TRUE(png) << error;
  int lit = 0;
  for (int y = 0; y < png->height(); ++y)
    for (int x = 0; x < png->width(); ++x) lit += png->read(x, y) != 0;
  EXPECT_GT(lit, png->width() * png->height() / 2) << "the sky and the ground are drawn";
}

// A brain's `debug` puts the debug line at the foot of every later picture.
TEST(ScreenshotDebugLineTest, ABrainsDebugValueShowsAtTheFootOfThePicture) {
  test::TempFolder dir;
  ASSERT_EQ(test::run_vexor(dir.path(), {"init", "."}), 0);
  auto picture = [&](const std::string& brain) {
    test::write_project(dir, "p", {{"Camera", brain}});
    EXPECT_EQ(test::run_vexor(dir.path(), {"run", "p.prj", "--headless", "--steps", "2", "--screenshot", "p.png"}), 0);
    std::string error;
    auto png = display::load_png(dir.file("p.png"), &error);
    EXPECT_TRUE(png) << error;
    return png ? std::move(*png) : display::Surface(0, 0, display::PixelFormat::kXrgb8888);
  };
  const display::Surface plain = picture("");
  const display::Surface with_line = picture("debug(48879)\r\n");
  ASSERT_EQ(plain.width(), with_line.width());
  int above = 0, line = 0;
  for (int y = 0; y < plain.height(); ++y)
    for (int x = 0; x < plain.width(); ++x) (y < 470 ? above : line) += plain.read(x, y) != with_line.read(x, y);
  EXPECT_EQ(above, 0);
  EXPECT_GT(line, 100) << "the text of the line";
}

// The real SDL window under a virtual X server draws what headless draws. A
// windowed run keeps real time and may skip a late step's picture, so the
// project shows the same picture at every step: a camera whose brain
// prints one text.
TEST(ScreenshotWindowTest, AWindowUnderAVirtualDisplayShowsWhatHeadlessShows) {
  if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "xvfb-run is not installed (scripts/install-deps.sh installs it); the window path is not tested";
  test::TempFolder dir;
  ASSERT_EQ(test::run_vexor(dir.path(), {"init", "."}), 0);
  test::write_project(dir, "p", {{"Camera", "print(\"the same picture\",0,20,20)\r\n"}});
  for (int32_t mode : {1, 8}) {
    test::write_display_mode(dir, mode);
    ASSERT_EQ(test::run_vexor(dir.path(), {"run", "p.prj", "--headless", "--steps", "8", "--screenshot", "headless.png"}), 0);
    // The display libraries' own allocations are not this engine's leaks.
    std::string command = "cd '" + dir.path() + "' && ASAN_OPTIONS=\"${ASAN_OPTIONS:-}:detect_leaks=0\" " +
                          "xvfb-run -a -s '-screen 0 1280x1024x24' '" VEXOR_BINARY
                          "' run p.prj --window --steps 8 --screenshot window.png > window.log 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << dir.read("window.log");
    EXPECT_EQ(dir.read("window.png"), dir.read("headless.png")) << mode;
    // A window on a 1280 x 1024 desktop offers every mode, as headless does.
    EXPECT_EQ(profile::ProfileText(dir.read("config.ini")).get_int32(kUserSettingsSection, "DisplayMode"), mode);
    std::string error;
    auto png = display::load_png(dir.file("window.png"), &error);
    ASSERT_TRUE(png) << error;
    EXPECT_EQ(png->width(), mode == 1 ? 640 : 800);
  }
}

}  // namespace
}  // namespace vexor
