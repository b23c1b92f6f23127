// The sample project with one element of every type, run on a freshly
// initialised working folder: every element line is converted into its
// record and every aspect loads from the kit's defaults.
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "e2e/project_fixture.h"
#include "support/temp_folder.h"
#include "core/element_record.h"

namespace vexor {
namespace {

using test::dump_int;
using test::dump_records;

// What the loader makes of each line of every_type.prj. Positions are
// thousandths x 512, angles thousandths x 512 / 1000, velocities
// thousandths x 17067 / 1000, spins thousandths x 1024 / 10000, all cut
// toward zero; sprites and counters take the leading integers as they are.
struct Expected {
  const char* name;
  int objects;  // records the load pass creates
  int32_t frame_count;
  std::array<int32_t, 12> motion;  // position, rotation, velocity, spin
  int32_t credits, element_id, radius, flags;
  std::array<int32_t, 3> scale;
};

constexpr int32_t kOnVisibleCollides = flag::kOn | flag::kVisible | flag::kCollisions;
constexpr int32_t kOffVisibleCollides = flag::kVisible | flag::kCollisions;

const Expected kElements[] = {
    // The camera's object is not an animation frame; field 38 "1/0" makes it translucent.
    {"Camera", 1, 0, {0, 768000, -5120000, 5120, 0, 0, 0, 0, 0, 0, 0, 0},
     0, 1, 250, kOnVisibleCollides | flag::kTranslucent, {1000, 1000, 1000}},
    {"Cube shape", 0, 0, {512000, 1024000, 1536000, 0, 46080, 0, 17067, 0, 0, 0, 6144, 0},
     0, 2, 1000, kOnVisibleCollides, {2000, 2000, 2000}},
    // Start flags 5: on, and black texels transparent (not an element flag).
    {"Flat checker", 1, 1, {-2048000, 256000, 4096000, 0, 0, 23296, 0, -38400, 0, 0, 0, -3072},
     0, 3, 1500, kOnVisibleCollides, {500, 500, 1000}},
    {"Shadow", 0, 0, {0, 512, 0, 92160, 0, 0, 0, 0, 59734, 1024, 0, 0},
     0, 4, 2000, kOffVisibleCollides, {1000, 1000, 1000}},
    // Radius -0.5: its absolute value.
    {"Type four", 0, 0, {51200000, 0, -51200000, -46080, 0, 0, 0, 0, 0, 0, 0, 102},
     0, 5, 500, kOnVisibleCollides, {1000, 1000, 1000}},
    // Position 100.75 is read as the integer 100; the radius still converts.
    {"Sprite", 1, 1, {100, 80, 0, 0, 0, 30, 2, -1, 0, 0, 0, 5},
     7, 6, 3250, kOnVisibleCollides, {1000, 1000, 1000}},
    {"Frame", 1, 1, {128000, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
     0, 7, 750, kOnVisibleCollides, {1000, 1000, 1000}},
    {"Background", 1, 1, {0, 0, 0, 0, 23040, 0, 0, 0, 0, 0, 0, 0},
     0, 8, 4000, kOnVisibleCollides, {1000, 1000, 1000}},
    {"Counter", 1, 1, {560, 16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
     1234, 9, 125, kOnVisibleCollides, {1000, 1000, 1000}},
    // The track file is missing: an empty track.
    {"Track", 1, 1, {0, 0, 2560000, 0, 0, 0, 0, 0, -17067, 0, 0, 0},
     0, 10, 1000, kOffVisibleCollides, {1000, 1000, 1000}},
    {"Light", 1, 1, {1536000, 3072000, -3072000, 23040, 23040, 0, 0, 0, 0, 0, 0, 0},
     0, 11, 50000, kOnVisibleCollides, {1000, 1000, 1000}},
    {"Visual cube", 1, 1, {0, 256000, 1024000, 0, 15360, 0, 8533, 0, 0, 0, 3413, 0},
     0, 12, 866, kOnVisibleCollides, {1500, 1500, 1500}},
    {"Ground", 1, 1, {0, -512000, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
     0, 13, 90510, kOnVisibleCollides, {1000, 1000, 1000}},
    // The X file is missing: frame 1 is made all the same.
    {"X model", 1, 1, {-1024000, 0, 1024000, 0, -23040, 0, 0, 0, 0, -256, 0, 0},
     0, 14, 1250, kOnVisibleCollides, {250, 250, 250}},
};

// Boxes: the camera and flat-shape defaults scaled per axis; screen
// rectangles of the sprite and background; the counter's three settings,
// unscaled; the frame's redraw count set when the run starts.
const struct {
  int element;
  std::array<int32_t, 6> area;
} kAreas[] = {
    {0, {250, 250, 250, -250, -250, -250}},
    {2, {500, 500, 1, -500, -500, -1}},
    {5, {100, 80, 131, 111, 32, 32}},
    {6, {2, 0, 0, 0, 0, 0}},
    {7, {0, 0, 639, 479, 640, 480}},
    {8, {10000, 10, 1, 0, 0, 0}},
};

class EveryType : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(test::run_vexor(dir_.path(), {"init", "work"}), 0);
    work_ = dir_.file("work/");
    std::filesystem::copy_file(VEXOR_SOURCE_DIR "/examples/every_type/every_type.prj", work_ + "every_type.prj");
    ASSERT_EQ(test::run_vexor(work_, {"run", "every_type.prj", "--headless", "--steps", "0", "--dump-state", "out.json"}), 0);
    dump_ = dir_.read("work/out.json");
    records_ = dump_records(dump_);
    ASSERT_EQ(records_.size(), std::size(kElements)) << dump_.substr(0, 400);
    for (const auto& r : records_) ASSERT_EQ(r.size(), size_t{kElementRecordInts});
  }

  test::TempFolder dir_;
  std::string work_;
  std::string dump_;
  std::vector<std::vector<long long>> records_;
};

TEST_F(EveryType, RunsWithoutMessagesAndKeepsTheGroundMap) {
  EXPECT_EQ(dump_int(dump_, "logic_steps"), 0);
  EXPECT_NE(dump_.find("\"message_boxes\": []"), std::string::npos) << dump_.substr(0, 400);
  // The kit's ground map carries its source's checksum: the load did not rebuild it.
  test::TempFolder kit;
  ASSERT_EQ(test::run_vexor(kit.path(), {"init", "fresh"}), 0);
  EXPECT_EQ(dir_.read("work/grndmaps/default_.m3d"), kit.read("fresh/grndmaps/default_.m3d"));
}

TEST_F(EveryType, LineFieldsBecomeRecordValues) {
  for (size_t i = 0; i < std::size(kElements); ++i) {
    const Expected& x = kElements[i];
    const std::vector<long long>& r = records_[i];
    SCOPED_TRACE(x.name);
    for (int n = 0; n < 12; ++n) EXPECT_EQ(r[field::kPositionX + n], x.motion[n]) << "motion value " << n;
    EXPECT_EQ(r[field::kCredits], x.credits);
    EXPECT_EQ(r[field::kElementId], x.element_id);
    EXPECT_EQ(r[field::kRadius], x.radius);
    EXPECT_EQ(r[field::kFlags], x.flags);
    EXPECT_EQ((std::array<long long, 3>{r[field::kScaleX], r[field::kScaleY], r[field::kScaleZ]}),
              (std::array<long long, 3>{x.scale[0], x.scale[1], x.scale[2]}));
  }
  for (const auto& a : kAreas) {
    for (int n = 0; n < 6; ++n) EXPECT_EQ(records_[a.element][field::kArea + n], a.area[n]) << kElements[a.element].name << " area " << n;
  }
}

TEST_F(EveryType, ObjectsAreAllocatedInElementOrder) {
  for (size_t i = 0; i < std::size(kElements); ++i) {
    const Expected& x = kElements[i];
    const std::vector<long long>& r = records_[i];
    SCOPED_TRACE(x.name);
    EXPECT_EQ(r[field::kFrameCount], x.frame_count);
    EXPECT_EQ(r[field::kCurrentFrame], r[field::kFirstFrame]);
    EXPECT_NE(r[field::kFirstFrame], 0);
    // An element without objects names the slot where the next one's begin.
    if (i + 1 < std::size(kElements)) {
      EXPECT_EQ(records_[i + 1][field::kFirstFrame] - r[field::kFirstFrame], kObjectRecordBytes * x.objects);
    }
  }
  // The empty track still has a data block.
  EXPECT_NE(records_[9][field::kTrackData], 0);
}

}  // namespace
}  // namespace vexor
