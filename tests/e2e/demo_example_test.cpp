// The bundled demo, laid out as scripts/demo.sh lays it out and run through
// the engine binary for its 300 headless steps: ten seconds of game time.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "e2e/project_fixture.h"
#include "support/golden.h"

namespace vexor {
namespace {

constexpr int kBlock = 1, kClock = 5, kRunner = 6;
constexpr int kCurrentFrame = 0, kFirstFrame = 1, kPositionY = 4, kRotationY = 7, kCredits = 23, kFrameCount = 42;
constexpr int kSoundPresent = 28, kSoundPlaying = 29;
constexpr int kSteps = 300;
// Brains also run in the four warm-up updates before the first picture.
constexpr int kUpdates = kSteps + 4;

TEST(DemoExampleTest, TheBlockBobsTheRunnerRunsAndTheClockKeepsTime) {
  test::TempFolder dir;
  ASSERT_EQ(test::run_vexor(dir.path(), {"init", "."}), 0);
  test::write_display_mode(dir, test::kMode640x480x32);  // the golden without 16-bit rounding
  std::filesystem::create_directories(dir.file("projects/demo"));
  for (const auto& file : std::filesystem::directory_iterator(VEXOR_SOURCE_DIR "/examples/demo"))
    std::filesystem::copy_file(file.path(), dir.file("projects/demo/" + file.path().filename().string()));
  ASSERT_EQ(test::run_vexor(dir.path(), {"run", "projects/demo/demo.prj", "--headless", "--steps",
                                         std::to_string(kSteps), "--audio-out", "heard.wav", "--dump-state",
                                         "dump.json", "--screenshot", "demo.png"}),
            0);
  const std::string dump = dir.read("dump.json");
  EXPECT_TRUE(test::dump_boxes(dump).empty());
  // The block hums the kit's default sound in a loop.
  EXPECT_EQ(test::dump_record(dump, kBlock, kSoundPresent), 0);
  EXPECT_EQ(test::dump_record(dump, kBlock, kSoundPlaying), 0);
  EXPECT_EQ(test::dump_record(dump, kClock, kSoundPresent), -1);
  const std::string heard = dir.read("heard.wav");
  ASSERT_GT(heard.size(), 44u + kSteps * 2 * 2 * 11025 / 30 - 1);
  EXPECT_NE(heard.find_first_not_of('\0', heard.size() / 2), std::string::npos) << "the hum is heard";
  // Updates of 6 degrees: five whole turns and a bit.
  EXPECT_EQ(test::dump_record(dump, kBlock, kRotationY), kUpdates * 3072);
  const long long y = test::dump_record(dump, kBlock, kPositionY);
  EXPECT_GE(y, 512000 - 256000);
  EXPECT_LE(y, 512000 + 256000);
  // Thirty steps a second: after 300 steps the clock reads 10.0 seconds.
  EXPECT_EQ(test::dump_record(dump, kClock, kCredits), 100);
  // Eight frames of a stride, three eighths of a frame further each update.
  EXPECT_EQ(test::dump_record(dump, kRunner, kFrameCount), 8);
  const long long frame =
      (test::dump_record(dump, kRunner, kCurrentFrame) - test::dump_record(dump, kRunner, kFirstFrame)) / 64 + 1;
  EXPECT_EQ(frame, 1 + (kUpdates * 3 / 8) % 8);
  // The wooden crate, the figure mid-stride and the clock at 10.0.
  test::expect_screenshot_golden(dir.file("demo.png"), "tests/e2e/golden", "demo_step_300");
}

}  // namespace
}  // namespace vexor
