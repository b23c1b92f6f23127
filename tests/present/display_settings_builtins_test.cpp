// Fog, clipping, sort and render-mode built-ins on a built scene, and the
// restart request of packaged games.
#include "present/display_settings_builtins.h"

#include <gtest/gtest.h>

#include "core/engine_state.h"
#include "present/scene.h"
#include "present/scene_rig.h"
#include "world/project.h"
#include "world/references.h"

namespace vexor::test {
namespace {

// A scene with only a camera. TearDown puts back the engine fields the reset test changes, so
// later tests see a game that is not packaged.
class DisplaySettings : public ::testing::Test {
 protected:
  void SetUp() override { rig.load({rig.line(kCameraType, "0/0/639/479/0/20&40/8")}); }
  void TearDown() override {
    engine().stand_alone = false;
    engine().restart_requested = false;
    engine().exit_code = -1;
  }
  SceneRig rig;
};

// Brain values are divided by 1000 with truncation toward zero, so 1999 gives 1 and -1500 gives
// -1. A start beyond its end is lowered to the end: 9000000 and 4000000 give 4000 and 4000.
TEST(FogArithmetic, RangeTruncatesAndNeverStartsBeyondItsEnd) {
  struct Case {
    int32_t start, end, stored_start, stored_end;
  } cases[] = {{10240000, 15360000, 10240, 15360}, {1999, 2999, 1, 2}, {9000000, 4000000, 4000, 4000},
               {-1500, 3000, -1, 3}, {0, 0, 0, 0}};
  for (const Case& c : cases) {
    const FogRange r = fog_range_from_brain(c.start, c.end);
    EXPECT_EQ(r.start, c.stored_start) << c.start << "," << c.end;
    EXPECT_EQ(r.end, c.stored_end) << c.start << "," << c.end;
  }
}

// Red and blue keep their top five bits, green its top six. Each is widened back by repeating its
// high bits: red 200 keeps 25, and 25*8 + 25/4 = 206 = 0xCE. Values below one step, such as 7, 3,
// 7, become 0. Out-of-range values are clamped first, so 300 gives 0xFF and -5 gives 0.
TEST(FogArithmetic, ColourGoesThroughTheSixteenBitFormat) {
  struct Case {
    int32_t r, g, b;
    uint32_t argb;
  } cases[] = {{255, 255, 255, 0xFFFFFFFF}, {0, 0, 0, 0xFF000000}, {7, 3, 7, 0xFF000000},
               {8, 4, 8, 0xFF080408},       {200, 100, 50, 0xFFCE6531}, {300, -5, 128, 0xFFFF0084}};
  for (const Case& c : cases) EXPECT_EQ(fog_colour_from_brain(c.r, c.g, c.b), c.argb) << c.r << "," << c.g;
}

TEST_F(DisplaySettings, FogRangeReachesTheProjectAndTheFoggedScenes) {
  // The start beyond the end is lowered, leaving both at 2560.
  call(builtin_fog_set, 5120000, 2560000);
  EXPECT_EQ(project().scene.fog_start, 2560);
  EXPECT_EQ(project().scene.fog_end, 2560);
  call(builtin_fog_set, 2560000, 7680500);
  EXPECT_EQ(call(builtin_fog_start), 2560000);
  // The 500 lost by truncation does not come back: 7680 reads as 7680000.
  EXPECT_EQ(call(builtin_fog_end), 7680000);
  Scene& s = scene();
  for (rm::Frame* root : {s.main_scene.get(), s.shadow_scene.get(), s.overlay_scene.get()}) {
    // Scene distances are the stored values over 512: 2560/512 = 5 and 7680/512 = 15.
    EXPECT_FLOAT_EQ(root->scene_settings.fog_start, 5);
    EXPECT_FLOAT_EQ(root->scene_settings.fog_end, 15);
  }
  // The background scene gets no fog range.
  EXPECT_NE(s.background_scene->scene_settings.fog_end, 15);
}

TEST_F(DisplaySettings, FogColourIsEveryScenesBackgroundToo) {
  call(builtin_fog_color_set, 200, 100, 50);
  EXPECT_EQ(project().scene.fog_colour, 0xFFCE6531u);
  const rm::Colour c = rm::colour_from_argb(0xFFCE6531u);
  Scene& s = scene();
  // Unlike the range, the colour also reaches the background scene and becomes every scene's
  // background colour.
  for (rm::Frame* root : {s.background_scene.get(), s.main_scene.get(), s.shadow_scene.get(), s.overlay_scene.get()}) {
    EXPECT_EQ(root->scene_settings.fog_colour, c);
    EXPECT_EQ(root->scene_settings.background, c);
  }
}

TEST_F(DisplaySettings, ClipDistanceInPositionUnits) {
  project().scene.clip_distance = 30;
  // 30 units times 512000 is 15360000.
  EXPECT_EQ(call(builtin_clip_distance), 30 * 512000);
  project().scene.clip_distance = 5000;  // beyond what 32 bits hold
  // 5000 * 512000 is 2560000000, above INT32_MAX, so the result is clamped.
  EXPECT_EQ(call(builtin_clip_distance), INT32_MAX);
}

TEST_F(DisplaySettings, SortModesOfTheMainAndShadowScenes) {
  Scene& s = scene();
  struct Case {
    int32_t mode;
    rm::SortMode sort;
  } cases[] = {{2, rm::SortMode::kBackToFront}, {3, rm::SortMode::kNone}, {0, rm::SortMode::kNone},
               {4, rm::SortMode::kNone}, {1, rm::SortMode::kFrontToBack}};
  for (const Case& c : cases) {
    call(builtin_sort_mode_set, c.mode);
    EXPECT_EQ(s.main_scene->sort_mode, c.sort) << c.mode;
    EXPECT_EQ(s.shadow_scene->sort_mode, c.sort) << c.mode;
  }
  // The overlay scene keeps back to front whatever mode is set.
  EXPECT_EQ(s.overlay_scene->sort_mode, rm::SortMode::kBackToFront);
}

TEST_F(DisplaySettings, RenderModesReachTheDevice) {
  // A reference, so the checks below see every change the calls make.
  const rm::RenderModes& m = scene().modes.render;
  // A new scene sorts translucent faces and lights highlights from afar.
  EXPECT_TRUE(m.sorted_transparency);
  EXPECT_FALSE(m.view_dependent_specular);
  call(builtin_specular_set, 1);
  EXPECT_TRUE(m.view_dependent_specular);
  call(builtin_poly_sort_mode_set, 0);
  call(builtin_specular_set, 0);
  call(builtin_dithering_set, 0);
  call(builtin_antialias_set, 1);
  call(builtin_state_change_optimize, 1);
  EXPECT_FALSE(m.sorted_transparency);
  EXPECT_FALSE(m.view_dependent_specular);
  EXPECT_FALSE(m.dithering);
  EXPECT_TRUE(m.antialias);
  EXPECT_TRUE(m.states_kept);
  // Only 0 and 1 are render-mode flags.
  call(builtin_poly_sort_mode_set, 2);
  EXPECT_FALSE(m.sorted_transparency);
  call(builtin_poly_sort_mode_set, 1);
  call(builtin_specular_set, 1);
  EXPECT_TRUE(m.sorted_transparency);
  EXPECT_TRUE(m.view_dependent_specular);
  rig.render();
  // Rendering must carry the scene's modes over to the device.
  EXPECT_TRUE(scene().device->device.modes.antialias);
  EXPECT_FALSE(scene().device->device.modes.dithering);
}

TEST_F(DisplaySettings, ResetOnlyInAPackagedGame) {
  engine().exit_code = -1;
  // Outside a packaged game the call changes neither the restart request nor the exit code.
  call(builtin_reset);
  EXPECT_FALSE(engine().restart_requested);
  EXPECT_EQ(engine().exit_code, -1);
  engine().stand_alone = true;
  call(builtin_reset);
  EXPECT_TRUE(engine().restart_requested);
  EXPECT_EQ(engine().exit_code, kExitRestart);
}

}  // namespace
}  // namespace vexor::test
