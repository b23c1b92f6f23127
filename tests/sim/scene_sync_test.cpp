// Element records into the scene: orientation in fixed point and as a
// quaternion, scales and decal sizes, which objects show, model animation
// ticks, and the render step's first picture, disabled rendering and the
// `render` built-in.
#include "sim/scene_sync.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/arena.h"
#include "core/engine_state.h"
#include "core/run_state.h"
#include "fixed/lookup_tables.h"
#include "present/render_builtins.h"
#include "present/scene.h"
#include "present/scene_rig.h"
#include "present/x_models.h"
#include "sim/render_step.h"
#include "world/element_types.h"
#include "world/line_fields.h"
#include "world/references.h"

namespace vexor::test {
namespace {

// Checks how element records reach the scene, with 65536 as fixed-point one. fixed_orientation
// turns the direction and up vectors with the lookup tables, and element_quaternion must agree
// with it within a small float tolerance. wrap_model_tick folds animation ticks into a range.
// Renders driven by SceneRig check which frames show, scale, decal size and model animation. The
// render_step tests read the display's front and back buffers and run_state's frame count to
// follow the first picture and disabled rendering, and builtin_render draws and flips without
// placing elements.
constexpr int32_t kQuarter = 46080;
constexpr int32_t kOne = 65536;

// Three angles in the element's angle units, used both for the rotation and for the rotation
// offset in turned().
struct Turn {
  int32_t rx, ry, rz;
};

// Builds a zeroed record with only the rotation fields set; the offset is copied either way, but
// flag::kRotationOffset is set only when use_offset is true, so a row can show that an offset
// without the flag changes nothing.
ElementRecord turned(Turn r, Turn offset = {0, 0, 0}, bool use_offset = false) {
  ElementRecord e{};
  e.rotation_x = r.rx;
  e.rotation_y = r.ry;
  e.rotation_z = r.rz;
  e.rotation_offset_x = offset.rx;
  e.rotation_offset_y = offset.ry;
  e.rotation_offset_z = offset.rz;
  if (use_offset) e.flags |= flag::kRotationOffset;
  return e;
}

// Fixture for tests that need the lookup tables; loading them from the kit's data folder must
// succeed in SetUp before any orientation is computed.
class SceneSyncTables : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(load_lookup_tables(VEXOR_KIT_DIR "/data/")); }
};

TEST_F(SceneSyncTables, FixedPointOrientationTurnsXThenZThenYAfterTheOffset) {
  struct Row {
    const char* what;
    ElementRecord e;
    int32_t d[3], u[3];
  } rows[] = {
      {"no rotation", turned({0, 0, 0}), {0, 0, kOne}, {0, kOne, 0}},
      {"a quarter about y faces -x", turned({0, kQuarter, 0}), {-kOne, 0, 0}, {0, kOne, 0}},
      {"a quarter about x faces down", turned({kQuarter, 0, 0}), {0, -kOne, 0}, {0, 0, kOne}},
      {"a quarter about z tips up towards -x", turned({0, 0, kQuarter}), {0, 0, kOne}, {-kOne, 0, 0}},
      // x before y: down first, and the y turn leaves a vertical direction alone.
      {"x then y", turned({kQuarter, kQuarter, 0}), {0, -kOne, 0}, {-kOne, 0, 0}},
      {"the offset turns first", turned({0, kQuarter, 0}, {kQuarter, 0, 0}, true), {0, -kOne, 0}, {-kOne, 0, 0}},
      {"the offset is ignored without flag bit 3", turned({0, kQuarter, 0}, {kQuarter, 0, 0}), {-kOne, 0, 0},
       {0, kOne, 0}},
      // Steps below 64 angle units turn nothing.
      {"less than a table step", turned({63, 63, 63}), {0, 0, kOne}, {0, kOne, 0}},
  };
  // Components are compared exactly, so every expected result has to land on a whole fixed-point
  // value such as 0 or ±65536.
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    const FixedOrientation o = fixed_orientation(r.e);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(o.direction[i], r.d[i]) << "direction " << i;
      EXPECT_EQ(o.up[i], r.u[i]) << "up " << i;
    }
  }
}

// Cross-checks the float quaternion path against the fixed-point path over arbitrary, negative and
// large angles, each with and without an offset.
TEST_F(SceneSyncTables, QuaternionPathTurnsAsTheFixedPointPathDoes) {
  const Turn turns[] = {{0, 0, 0},          {kQuarter, 0, 0},       {0, kQuarter, 0},     {0, 0, kQuarter},
                        {10240, 20480, 0},  {-30000, 70000, 15000}, {5000, -12000, 9000}, {184319, 92160, 46080}};
  for (const Turn& t : turns) {
    for (bool use_offset : {false, true}) {
      SCOPED_TRACE(::testing::Message() << t.rx << " " << t.ry << " " << t.rz << (use_offset ? " +offset" : ""));
      const ElementRecord e = turned(t, {12000, -34000, 7000}, use_offset);
      const FixedOrientation o = fixed_orientation(e);
      const rm::Mat4 m = rm::Mat4::rotation(element_quaternion(e));
      // Row 2 of the rotation matrix is read as the direction and row 1 as up, matching
      // FixedOrientation's direction and up.
      const rm::Vec3 d = m.row(2), u = m.row(1);
      // The tolerance allows for the table rounding of the fixed-point path; 0.004 is about 262
      // units of 65536.
      const float tolerance = 0.004f;
      EXPECT_NEAR(d.x, o.direction[0] / 65536.0f, tolerance);
      EXPECT_NEAR(d.y, o.direction[1] / 65536.0f, tolerance);
      EXPECT_NEAR(d.z, o.direction[2] / 65536.0f, tolerance);
      EXPECT_NEAR(u.x, o.up[0] / 65536.0f, tolerance);
      EXPECT_NEAR(u.y, o.up[1] / 65536.0f, tolerance);
      EXPECT_NEAR(u.z, o.up[2] / 65536.0f, tolerance);
    }
  }
}

// The range is start..end inclusive: 12 in 0..9 (ten ticks) comes out as 12 − 10 = 2, and -3 as -3
// + 10 = 7.
TEST(SceneSync, ModelTicksWrapIntoTheirRange) {
  struct Row {
    int32_t tick, start, end, wrapped;
  } rows[] = {
      {5, 0, 9, 5},      {9, 0, 9, 9},   {10, 0, 9, 0},   {12, 0, 9, 2},     {25, 0, 9, 5},
      {-3, 0, 9, 7},     {-1, 0, 9, 9},  {103, 100, 102, 100}, {99, 100, 102, 102},
      // A tick a whole number of ranges below lands one past the end.
      {-10, 0, 9, 10},
      // No range: the tick runs on; a range that starts after it ends holds the end.
      {5000, 7, 7, 5000}, {3, 9, 2, 2},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(wrap_model_tick(r.tick, r.start, r.end), r.wrapped) << r.tick << " in " << r.start << ".." << r.end;
  }
}

// animation_frame_set(shown, 2) selects the second of the three frame objects (first + 1), the
// only one a render leaves with traversal 3; a visual with kVisible cleared keeps all its frames
// at 0.
TEST(SceneSync, OnlyTheCurrentAnimationFrameOfADrawnElementShows) {
  SceneRig rig;
  // Three lines give the visual three animation frames.
  rig.dir.write("three.v3d", "1|a\r\n2|b\r\n3|c\r\n");
  std::string visual = rig.line(kVisualType);
  // Line fields 5 and 7 come back below as the frame's x and z position, 1.5 and -2.
  set_line_field(&visual, 2, rig.path("three.v3d"));
  set_line_field(&visual, 5, "1.5");
  set_line_field(&visual, 7, "-2");
  std::string camera = rig.line(kCameraType, "0/0/639/479/0/20&40/8");
  // The same visual line loaded twice gives elements 1 and 2, after the camera at 0.
  rig.load({camera, visual, visual});
  rig.stand_in_geometry();
  ElementRecord& shown = rig.element(1);
  ElementRecord& hidden = rig.element(2);
  animation_frame_set(shown, 2);
  hidden.flags &= ~flag::kVisible;
  rig.render();
  const int first = object_index(shown.first_frame);
  for (int n = 0; n < 3; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(scene().objects[first + n].frame->traversal, n == 1 ? 3u : 0u);
    EXPECT_EQ(scene().objects[object_index(hidden.first_frame) + n].frame->traversal, 0u);
  }
  const rm::Vec3 p = scene().objects[first + 1].frame->position(nullptr);
  EXPECT_FLOAT_EQ(p.x, 1.5f);
  EXPECT_FLOAT_EQ(p.z, -2.0f);
  // Turned off, even the camera's frame is hidden.
  rig.element(0).flags &= ~flag::kOn;
  rig.render();
  EXPECT_EQ(rig.frame_of(0)->traversal, 0u);
}

// Scales are read as thousandths: 2000 becomes 2.0 and 500 becomes 0.5, the flat's 1500 and 250
// give a decal of 1.5 by 0.25, and a position_y of 512000 becomes a translation of 1.0.
TEST(SceneSync, ScaledVisualsCarryTheirScaleAndFlatShapesTheirDecalSize) {
  SceneRig rig;
  rig.load({rig.line(kVisualType), rig.line(kFlatType)});
  rig.stand_in_geometry();
  ElementRecord& v = rig.element(0);
  v.scale_x = 2000;
  v.scale_y = 500;
  v.scale_z = 1000;
  v.rotation_y = kQuarter;
  v.position_y = 512000;
  ElementRecord& f = rig.element(1);
  f.scale_x = 1500;
  f.scale_y = 250;
  rig.render();
  // Rows 0 to 2 of the local matrix are the scaled, turned axes and row 3 is the translation.
  const rm::Mat4& m = rig.frame_of(0)->local();
  // Scale, then turn: local x (scaled by 2) turned a quarter about y.
  EXPECT_NEAR(m.row(0).z, 2.0f, 1e-4f);
  // A quarter turn about y keeps the y axis, so the length of row 1 is just the y scale.
  EXPECT_NEAR(rm::modulus(m.row(1)), 0.5f, 1e-4f);
  EXPECT_NEAR(m.row(2).x, -1.0f, 1e-4f);
  EXPECT_FLOAT_EQ(m.row(3).y, 1.0f);
  const rm::TexturePtr& decal = scene().objects[object_index(f.current_frame)].flat_texture;
  EXPECT_FLOAT_EQ(decal->decal.width, 1.5f);
  EXPECT_FLOAT_EQ(decal->decal.height, 0.25f);
}

TEST(SceneSync, ModelAnimationAdvancesByItsSpeedWithinItsRange) {
  SceneRig rig;
  rig.load({rig.line(kVisualType)});
  rig.stand_in_geometry();
  // Give the visual's object the shape of a loaded model with an animation.
  ObjectRecord& o = *arena_pointer<ObjectRecord>(rig.element(0).current_frame);
  o.kind_tag = kind::kModel;
  // v[3] holds the animation slot, v[4] the speed, v[5] the tick, and v[6]..v[7] the tick range.
  int32_t* v = o.ints();
  v[4] = 400;  // speed
  v[5] = 800;  // tick
  v[6] = 0;
  v[7] = 1000;
  auto set = std::make_shared<rm::AnimationSet>();
  auto animation = std::make_shared<rm::Animation>();
  animation->add_position_key(0, {0, 0, 0});
  // Keys at times 0 and 2 raise y by 2 per unit of time. Each render poses the animation at the
  // current tick, then adds the speed and wraps: tick 800 shows y 1.6 and becomes 1200, wrapped to
  // 199; the next render shows 0.199 × 2 = 0.398 and moves on to 599.
  animation->add_position_key(2, {0, 4, 0});
  rm::FramePtr part = rm::Frame::create(rig.frame_of(0)->shared_from_this());
  animation->set_frame(part);
  set->animations.push_back(animation);
  // Clearing the slots first keeps the set's slot number apart from what earlier tests added.
  x_animation_slots_clear();
  v[3] = x_animation_slot_add(set);
  rig.render();
  EXPECT_FLOAT_EQ(part->local().row(3).y, 1.6f);  // time 0.8
  EXPECT_EQ(v[5], 199);                          // 1200 wrapped into the 1001 ticks 0..1000
  rig.render();
  EXPECT_NEAR(part->local().row(3).y, 0.398f, 1e-5f);
  EXPECT_EQ(v[5], 599);
  // With speed 0 a render leaves the tick where it was.
  v[4] = 0;
  rig.render();
  EXPECT_EQ(v[5], 599);
}

// The first render_step with first_render set clears the flag and leaves its picture only in the
// back buffer; the next step flips, so the front buffer shows it and frames_rendered reaches 2.
TEST(RenderStep, FirstPictureStaysInTheBackBufferAndDisabledRenderingDrawsNothing) {
  SceneRig rig;
  rig.load({rig.line(kBackgroundType, "0/0/639/479/16x16")});
  run_state().first_render = true;
  render_step();
  EXPECT_FALSE(run_state().first_render);
  EXPECT_EQ(engine().display->front().read(10, 10), 0u);
  EXPECT_NE(engine().display->back().read(10, 10), 0u);
  EXPECT_EQ(run_state().frames_rendered, 1);
  render_step();
  EXPECT_NE(engine().display->front().read(10, 10), 0u);
  EXPECT_EQ(run_state().frames_rendered, 2);

  // With render_enabled false the step neither draws into the cleared back buffer nor counts a
  // frame; the flag is set back before the checks so later renders in the test run draw again.
  engine().display->back().fill(0);
  engine().render_enabled = false;
  render_step();
  engine().render_enabled = true;
  EXPECT_EQ(engine().display->back().read(10, 10), 0u);
  EXPECT_EQ(run_state().frames_rendered, 2);
}

// builtin_render draws from the records as they stand and flips, but moves no scene frame: the
// sprite moved to 50,60 shows in the front buffer at 66,76, while the visual moved by 5 × 512000
// keeps x 0.
TEST(RenderStep, RenderBuiltinDrawsWithoutPlacingElementsAndFlips) {
  SceneRig rig;
  rig.load({rig.line(kCameraType, "0/0/639/479/0/20&40/8"), rig.line(kSpriteType), rig.line(kVisualType)});
  rig.stand_in_geometry();
  rig.render();
  rig.element(1).position_x = 50;
  rig.element(1).position_y = 60;
  rig.element(2).position_x = 5 * 512000;
  engine().display->back().fill(0);
  builtin_render(0, 0, 0, 0, 0, 0);
  // The sprite is drawn where its record says now; the flip shows it.
  EXPECT_NE(engine().display->front().read(66, 76), 0u);
  // The visual's frame stays where the last render step put it.
  EXPECT_FLOAT_EQ(rig.frame_of(2)->position(nullptr).x, 0.0f);
  // The one frame counted comes from rig.render(), so the built-in adds none.
  EXPECT_EQ(run_state().frames_rendered, 1);
}

}  // namespace
}  // namespace vexor::test
