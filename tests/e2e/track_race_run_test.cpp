// Tracks and races inside a real run of the engine binary: the recording a
// run leaves in data/currtrck.i3d with its message, and the race update of
// the main loop counting a racer's laps.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "e2e/project_fixture.h"

namespace vexor {
namespace {

constexpr int kLocal0 = 255;  // the first declared variable
constexpr int kLocal1 = 254;

std::string le32(int32_t v) {
  std::string bytes(4, '\0');
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xff);
  return bytes;
}
std::string record(int32_t x, int32_t y, int32_t z, int32_t rx, int32_t ry, int32_t rz) {
  return le32(x) + le32(y) + le32(z) + le32(rx) + le32(ry) + le32(rz);
}

class TrackRaceRunTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(test::run_vexor(dir.path(), {"init", "."}), 0); }
  std::string run_steps(int steps) {
    EXPECT_EQ(test::run_vexor(dir.path(), {"job", "--mode", "1", "--project", "p.prj", "--headless", "--dump-state",
                                           "dump.json", "--steps", std::to_string(steps)}),
              0);
    return dir.read("dump.json");
  }
  test::TempFolder dir;
};

TEST_F(TrackRaceRunTest, ARunThatRecordedLeavesTheTrackAndSaysSo) {
  // Four warm-up updates and 26 steps: 30 frames, one second of track.
  test::write_project(dir, "p",
                      {{"Recorder",
                        "var n\r\nn=n+1\r\nposition_x_set(element, n*n*10)\r\nposition_y_set(element, -7)\r\n"
                        "position_z_set(element, 3)\r\nrotation_x_set(element, 0)\r\nrotation_y_set(element, n*512)\r\n"
                        "rotation_z_set(element, 0)\r\ntrack_record(element)\r\n"}});
  const std::string dump = run_steps(26);
  std::string expected = record(10, -7, 3, 0, 512, 0);
  for (int n = 2; n <= 30; ++n) expected += record(n * n * 10 - (n - 1) * (n - 1) * 10, 0, 0, 0, 512, 0);
  EXPECT_EQ(dir.read("data/currtrck.i3d"), expected);
  const std::vector<std::string> boxes = test::dump_boxes(dump);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0],
            "A 1 seconds track was successfully recorded!|Use the 'Save Recorded Track As' tool to|"
            "save it as a new track-type element's aspect");
  EXPECT_EQ(dir.read("temp/wasok.dat"), "wasok\r\n");
}

TEST_F(TrackRaceRunTest, ARunThatRecordedNothingWritesNoTrack) {
  test::write_project(dir, "p", {{"Idle", "var n\r\nn=n+1\r\ntrack_record(element)\r\ntrack_record_reset()\r\n"}});
  const std::string dump = run_steps(5);
  EXPECT_TRUE(test::dump_boxes(dump).empty());
  EXPECT_FALSE(std::filesystem::exists(dir.file("data/currtrck.i3d")));
  EXPECT_EQ(dir.read("temp/wasok.dat"), "wasok\r\n");
}

TEST_F(TrackRaceRunTest, TheMainLoopCountsTheLapsOfARacerBeforeItsBrainRuns) {
  // Three checkpoints across z = 0..10 m at x = 0, 20 and 40 m. At its n-th
  // run the brain puts its element on checkpoint (n + 2) mod 3, so its last
  // warm-up run (the 4th, with no race update) leaves it on checkpoint 0.
  // The race update of step s, ahead of the brains, sees where run s + 3 left
  // it: checkpoints 0, 1, 2, 0, ... from step 1, four laps begun by step 13.
  // An update after the brains would first see checkpoint 1 and be a lap
  // behind.
  test::write_project(dir, "p",
                      {{"Racer",
                        "var lap\r\nvar next\r\nvar n\r\nvar m\r\nvar k\r\nif n=0\r\n"
                        "checkpoint_add(0, 0, 0, 5120000)\r\ncheckpoint_add(10240000, 0, 10240000, 5120000)\r\n"
                        "checkpoint_add(20480000, 0, 20480000, 5120000)\r\nrace_on(element)\r\n"
                        "register_set(element, 26, 500)\r\nendif\r\nn=n+1\r\nm=n+2\r\nk=m/3\r\nk=m-k*3\r\n"
                        "position_x_set(element, k*10240000)\r\nposition_z_set(element, 2560000)\r\n"
                        "lap=race_lap(element)\r\nnext=race_next_checkpoint(element)\r\n"}});
  const std::string dump = run_steps(13);
  EXPECT_EQ(test::dump_record(dump, 0, kLocal0), 4);
  EXPECT_EQ(test::dump_record(dump, 0, kLocal1), 1);
}

}  // namespace
}  // namespace vexor
