// Picking through the engine binary, driven by scripted mouse moves and
// clicks: the nearer of two overlapping cubes, an X object loaded by a
// brain, a sprite pixel and a counter glyph, and a ray that moves its marker
// to the point it hits. Each row samples one expression in one logic step
// into a global; the dump gives the globals and the records back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/engine_settings.h"
#include "e2e/project_fixture.h"
#include "platform/profile/profile.h"
#include "world/line_fields.h"
#include "world/loader_fixtures.h"

namespace vexor {
namespace {

constexpr int kWarmUpSteps = 4;  // brains run this often before step 0
constexpr long long kMetre = 512000;
// Record integers of the position.
constexpr int kPositionX = 3, kPositionY = 4, kPositionZ = 5;

struct Sample {
  int step;
  std::string expr;
  long long expected;
  const char* why;
};

// An element line on the kit's aspect of `type`, on, at (x, y, z) metres
// (sprites and counters: pixels).
std::string kit_element(int type, const std::string& settings, const std::string& x, const std::string& y,
                        const std::string& z) {
  std::string line = test::element_line(type, "./" + test::kit_aspect(type), settings);
  set_line_field(&line, 3, "./sounds/null_.wav");
  set_line_field(&line, 33, "1");
  set_line_field(&line, 5, x);
  set_line_field(&line, 6, y);
  set_line_field(&line, 7, z);
  return line;
}

// The camera looks along z from the origin over the whole 640 x 480 screen
// (a lens of 256 pixels); the cubes are the kit's unit cubes.
enum Element { kCamera, kNear, kFar, kSprite, kCounter, kMarker, kFollower };

class PickRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(test::run_vexor(dir.path(), {"init", "."}), 0);
    test::write_display_mode(dir, test::kMode640x480x32);
    // Left half drawn, right half transparent (index 0).
    std::vector<uint8_t> pixels;
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) pixels.push_back(x < 4 ? 50 : 0);
    dir.write("sprites/half.pcx", test::pcx_file(8, 8, pixels));
  }

  std::vector<std::string> lines() const {
    std::string sprite = kit_element(test::kSpriteType, "0/0/0/0/8x8", "100", "100", "0");
    set_line_field(&sprite, 2, "./sprites/half.pcx");
    std::string counter = kit_element(test::kCounterType, "10/0/0", "20", "20", "0");
    set_line_field(&counter, 29, "42");
    return {kit_element(test::kCameraType, "0/0/639/479/0/20&40/8", "0", "0", "0"),
            kit_element(test::kVisualType, "", "0", "0", "5"),
            kit_element(test::kVisualType, "", "0", "0", "8"),
            sprite,
            counter,
            kit_element(test::kVisualType, "", "20", "0", "-20"),
            kit_element(test::kSpriteType, "", "0", "0", "0")};
  }

  // Runs the samples (and each step's extra statements) in the camera's
  // brain against the script; the state dump.
  std::string run(const std::string& script, const std::vector<Sample>& samples,
                  const std::vector<std::pair<int, std::string>>& actions, int steps) {
    std::string brain;
    for (const auto& [step, statement] : actions)
      brain += "if timer(element)=" + std::to_string(kWarmUpSteps + step) + "\r\n" + statement + "\r\nendif\r\n";
    for (size_t i = 0; i < samples.size(); ++i)
      brain += "if timer(element)=" + std::to_string(kWarmUpSteps + samples[i].step) + "\r\nglobal_set(" +
               std::to_string(i) + "," + samples[i].expr + ")\r\nendif\r\n";
    test::write_project_lines(dir, "p", lines(), {brain});
    dir.write("input.txt", script);
    EXPECT_EQ(test::run_vexor(dir.path(), {"run", "p.prj", "--headless", "--input", "input.txt", "--steps",
                                           std::to_string(steps), "--dump-state", "dump.json"}),
              0);
    const std::string dump = dir.read("dump.json");
    EXPECT_EQ(test::dump_boxes(dump), std::vector<std::string>{}) << "the brain must compile";
    const std::vector<long long> globals = test::dump_globals(dump);
    EXPECT_GE(globals.size(), samples.size());
    for (size_t i = 0; i < samples.size() && i < globals.size(); ++i)
      EXPECT_EQ(globals[i], samples[i].expected)
          << "step " << samples[i].step << ": " << samples[i].expr << " (" << samples[i].why << ")";
    return dump;
  }

  test::TempFolder dir;
};

TEST_F(PickRunTest, ClicksPickTheNearestVisualAnXObjectASpritePixelAndACounterGlyph) {
  const std::string script =
      "0 mouse 320 240\n"
      "2 buttons 1\n"
      "3 buttons 0\n"
      // The X object, loaded at step 0, sits 3 m right and 6 m ahead: at
      // 320 + 256 x 3 / 6 on the screen.
      "5 mouse 448 240\n"
      "5 buttons 1\n"
      "6 buttons 0\n"
      "8 mouse 101 101\n"
      "10 mouse 106 101\n"
      "12 mouse 21 21\n"
      "13 mouse 200 21\n"
      "14 mouse 20 240\n"
      "14 buttons 1\n";
  // Globals 30 and 31 keep the X object and the picks the click at step 14
  // (on nothing) leaves.
  const std::vector<std::pair<int, std::string>> actions = {
      {0, "global_set(30,x_load(\"./xvisuals/default_.x\",0))"},
      {0, "position_set(global(30),1536000,0,3072000)"},
  };
  const std::vector<Sample> samples = {
      {1, "visual_picked(element#1)", 0, "no click yet"},
      {1, "element#1-visual_picked_get()", 0, "the mouse is over the near cube"},
      {2, "visual_picked(element#1)", -1, "the click picked the near cube"},
      {2, "visual_picked(element#2)", 0, "the far cube is behind it"},
      {2, "element#2-visual_picked_get_ex(element#2)", 0, "asked for by name, the far cube is under the mouse"},
      {2, "visual_picked_get_ex(element#3)", 0, "a sprite is no 3D object"},
      {4, "visual_picked(element#1)", -1, "the last click still stands after the button is up"},
      {5, "x_picked(global(30))", -1, "the X object is under the mouse"},
      {5, "visual_picked_get()-global(30)", 0, "and is what the mouse picks"},
      {5, "visual_picked(element#1)", 0, "the new click picked the X object"},
      {5, "[x_pick_pt(2)+256]/512", 5500, "its front face is 5.5 m away (thousandths)"},
      {5, "x_picked(global(30)+1)", 0, "an empty X-object entry is never picked"},
      {8, "sprite_picked(element#3)", -1, "a drawn pixel of the sprite"},
      {8, "counter_picked(element#4)", 0, "the counter is elsewhere"},
      {10, "sprite_picked(element#3)", 0, "inside the image, but a transparent pixel"},
      {12, "counter_picked(element#4)", -1, "on the first glyph"},
      {12, "sprite_picked(element#3)", 0, "the sprite is elsewhere"},
      {13, "counter_picked(element#4)", 0, "right of the two glyphs"},
      {14, "visual_picked_get()", 0, "nothing under the mouse at the left edge"},
      {15, "visual_picked(element#1)+visual_picked(global(30))", 0, "a click on nothing picks nothing"},
  };
  const std::string dump = run(script, samples, actions, 20);
  const std::vector<long long> globals = test::dump_globals(dump);
  ASSERT_GT(globals.size(), 30u);
  EXPECT_LT(globals[30], 0) << "an X-object reference has bit 31 set";
}

TEST_F(PickRunTest, VisualRayMovesItsMarkerToThePointItHits) {
  const std::vector<Sample> samples = {
      {1, "element#1-visual_ray(element,element#5)", 0, "the camera's ray meets the near cube first"},
      {1, "[x_pick_pt(2)+256]/512", 4500, "at its front face, 4.5 m away (thousandths)"},
      {1, "sprite_3d_pos(element#1,element#6,7,-3,element)", 5 * kMetre, "w: the near cube is 5 m ahead"},
      {2, "visual_ray(element#6,element#5)", 0, "a ray from behind the camera, facing away, meets nothing"},
  };
  const std::vector<std::pair<int, std::string>> actions = {{2, "rotation_y_set(element#6,92160)"}};
  const std::string dump = run("", samples, actions, 5);
  // Position units: a few units of float rounding are allowed.
  EXPECT_NEAR(test::dump_record(dump, kMarker, kPositionX), 0, 8);
  EXPECT_NEAR(test::dump_record(dump, kMarker, kPositionY), 0, 8);
  EXPECT_NEAR(test::dump_record(dump, kMarker, kPositionZ), 4 * kMetre + kMetre / 2, 8) << "the marker sits on the face hit";
  EXPECT_EQ(test::dump_record(dump, kFollower, kPositionX), 320 + 7) << "the cube's centre is the screen's, plus dx";
  EXPECT_EQ(test::dump_record(dump, kFollower, kPositionY), 240 - 3);
}

}  // namespace
}  // namespace vexor
