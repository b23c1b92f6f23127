// Animation and scale built-ins on a loaded scene: a visual shown as a box
// of side 1 around its origin, an X model and a flat shape.
#include "present/model_builtins.h"

#include <gtest/gtest.h>

#include "core/element_record.h"
#include "present/scene_rig.h"
#include "present/x_models.h"
#include "world/references.h"

namespace vexor::test {
namespace {

// Element indices follow the load order; element 0 is the camera.
constexpr int kVisual = 1, kModel = 2, kFlat = 3;

int32_t ref(int i) { return element_ref(i); }

class ModelBuiltins : public ::testing::Test {
 protected:
  void SetUp() override {
    rig.load({rig.line(kCameraType, "0/0/639/479/0/20&40/8"), rig.line(kVisualType), rig.line(kModelType),
              rig.line(kFlatType)});
    rig.stand_in_geometry();
  }
  // Reads int n of the model's object record, reached through the element's current_frame. The
  // animation setters below write there.
  int32_t model_int(int n) { return object_from_ref(rig.element(kModel).current_frame)->ints()[n]; }
  SceneRig rig;
};

TEST_F(ModelBuiltins, AnimationSpeedTickAndRangeLiveInTheModelsObject) {
  call(builtin_h_animation_speed_set, ref(kModel), 250);
  call(builtin_h_animation_tick_set, ref(kModel), 4000);
  call(builtin_h_animation_range_set, ref(kModel), 1000, 9000);
  EXPECT_EQ(model_int(model_int::kSpeed), 250);
  EXPECT_EQ(model_int(model_int::kTick), 4000);
  EXPECT_EQ(model_int(model_int::kRangeStart), 1000);
  EXPECT_EQ(model_int(model_int::kRangeEnd), 9000);
  EXPECT_EQ(call(builtin_h_animation_speed, ref(kModel)), 250);
  EXPECT_EQ(call(builtin_h_animation_tick, ref(kModel)), 4000);
  EXPECT_EQ(call(builtin_h_animation_range_start, ref(kModel)), 1000);
  EXPECT_EQ(call(builtin_h_animation_range_end, ref(kModel)), 9000);
  // Only X models animate this way: a visual neither keeps nor gives values.
  const ObjectRecord before = *object_from_ref(rig.element(kVisual).current_frame);
  call(builtin_h_animation_speed_set, ref(kVisual), 7);
  call(builtin_h_animation_range_set, ref(kVisual), 7, 8);
  EXPECT_EQ(std::memcmp(&before, object_from_ref(rig.element(kVisual).current_frame), sizeof before), 0);
  EXPECT_EQ(call(builtin_h_animation_speed, ref(kVisual)), 0);
  // A value of kClonedModelBit alone names no model and reads 0.
  EXPECT_EQ(call(builtin_h_animation_tick, static_cast<int32_t>(kClonedModelBit)), 0);
}

TEST_F(ModelBuiltins, ScaleSetRescalesTheAreaFromTheModelBox) {
  // With a box of side 1 around the origin, each extent is ±0.5 times the scale, so 2000 gives
  // 1000 and -1000. The first three entries are the maxima and the last three the minima. A
  // negative scale gives the same area as its magnitude, and 0 collapses the axis.
  struct Case {
    int32_t x, y, z;
    int32_t area[6];
  } cases[] = {
      {1000, 1000, 1000, {500, 500, 500, -500, -500, -500}},
      {2000, 500, 3000, {1000, 250, 1500, -1000, -250, -1500}},
      {-2000, 0, 1000, {1000, 0, 500, -1000, 0, -500}},
  };
  for (const Case& c : cases) {
    call(builtin_scale_set, ref(kVisual), c.x, c.y, c.z);
    const ElementRecord& e = rig.element(kVisual);
    // The scale is kept as given, sign included.
    EXPECT_EQ(e.scale_x, c.x);
    EXPECT_EQ(e.scale_y, c.y);
    EXPECT_EQ(e.scale_z, c.z);
    for (int a = 0; a < 6; ++a) EXPECT_EQ(e.area[a], c.area[a]) << c.x << " " << a;
    EXPECT_EQ(call(builtin_scale_x, ref(kVisual)), c.x);
    EXPECT_EQ(call(builtin_scale_y, ref(kVisual)), c.y);
    EXPECT_EQ(call(builtin_scale_z, ref(kVisual)), c.z);
  }
}

TEST_F(ModelBuiltins, EachScaleSetterKeepsToItsKinds) {
  ElementRecord& flat = rig.element(kFlat);
  const int32_t flat_area = flat.area[0];
  // scale_set ignores a flat shape: its scale and area stay as loaded.
  call(builtin_scale_set, ref(kFlat), 10, 20, 30);
  EXPECT_EQ(flat.scale_x, 1000);
  EXPECT_EQ(flat.area[0], flat_area);
  call(builtin_flat_scale_set, ref(kFlat), 2500, 500);
  EXPECT_EQ(flat.scale_x, 2500);
  EXPECT_EQ(flat.scale_y, 500);
  EXPECT_EQ(call(builtin_scale_x, ref(kFlat)), 2500);
  EXPECT_EQ(call(builtin_scale_y, ref(kFlat)), 500);
  // flat_scale_set likewise ignores a visual.
  call(builtin_flat_scale_set, ref(kVisual), 1, 1);
  EXPECT_EQ(rig.element(kVisual).scale_x, 1000);
  EXPECT_EQ(call(builtin_scale_x, ref(0)), 0);  // a camera has no scale to give
  // 12345 names no element and reads 0.
  EXPECT_EQ(call(builtin_scale_x, 12345), 0);
}

TEST(ScaledModelArea, AnEmptyBoxLeavesTheAreaAlone) {
  int32_t area[6] = {1, 2, 3, 4, 5, 6};
  const int32_t scale[3] = {2000, 2000, 2000};
  // A default-constructed box leaves every entry of area unchanged.
  scaled_model_area(area, rm::Box{}, scale);
  EXPECT_EQ(area[0], 1);
  EXPECT_EQ(area[5], 6);
}

}  // namespace
}  // namespace vexor::test
