// Picking and sprite built-ins on a loaded scene: a full-screen camera at
// the origin looking along z at two boxes, a sprite and a counter. The
// mouse is set directly; the scene is placed by one render step.
#include "present/picking.h"

#include <gtest/gtest.h>

#include <string>

#include "core/arena.h"
#include "core/element_record.h"
#include "core/engine_state.h"
#include "present/scene.h"
#include "present/scene_rig.h"
#include "present/sprite_builtins.h"
#include "world/line_fields.h"
#include "world/references.h"

namespace vexor::test {
namespace {

constexpr int kCamera = 0, kNear = 1, kFar = 2, kSprite = 3, kCounter = 4, kSmallCamera = 5;
constexpr int32_t kMetre = 512000;

int32_t ref(int i) { return element_ref(i); }

class Picking : public ::testing::Test {
 protected:
  void SetUp() override {
    auto at = [](std::string line, const char* x, const char* y, const char* z) {
      set_line_field(&line, 5, x);
      set_line_field(&line, 6, y);
      set_line_field(&line, 7, z);
      return line;
    };
    std::string counter = at(rig.line(kCounterType, "10/0/0"), "20", "20", "0");
    set_line_field(&counter, 29, "42");
    rig.load({rig.line(kCameraType, "0/0/639/479/0/20&40/8"), at(rig.line(kVisualType), "0", "0", "5"),
              at(rig.line(kVisualType), "0", "0", "8"), at(rig.line(kSpriteType, "0/0/0/0/32x32"), "100", "100", "0"),
              counter, rig.line(kCameraType, "600/0/639/39/0/20&40/6")});
    rig.stand_in_geometry();
    rig.render();
    pick_state() = PickState{};
  }
  void mouse(int x, int y, int buttons = 0) { engine().input.mouse = {x, y, buttons}; }

  SceneRig rig;
};

TEST_F(Picking, TheNearestCountsUnlessOneIsAskedForByName) {
  mouse(320, 240);
  EXPECT_EQ(call(builtin_visual_picked_get), ref(kNear));
  EXPECT_EQ(call(builtin_visual_picked_get_ex, ref(kFar)), ref(kFar));
  EXPECT_EQ(call(builtin_visual_picked_get_ex, ref(kSprite)), 0);
  EXPECT_EQ(call(builtin_visual_picked_get_ex, 0), ref(kNear)) << "no element: the plain pick";
  // Hidden elements are not placed, so not pickable.
  rig.element(kNear).flags &= ~flag::kVisible;
  rig.render();
  EXPECT_EQ(call(builtin_visual_picked_get), ref(kFar));
  // A camera that is off looks at nothing.
  rig.element(kCamera).flags &= ~flag::kOn;
  EXPECT_EQ(call(builtin_visual_picked_get), 0);
}

TEST_F(Picking, EveryCameraThatIsOnIsAskedInTurn) {
  // The small camera's picture (top right) lies over the full-screen one's.
  // Both look along z from the origin: through that corner the full-screen
  // camera sees nothing, the small one has the near box at its centre.
  mouse(620, 20);
  EXPECT_EQ(call(builtin_visual_picked_get), ref(kNear));
  rig.element(kSmallCamera).flags &= ~flag::kVisible;
  EXPECT_EQ(call(builtin_visual_picked_get), 0) << "a hidden camera is not asked";
}

TEST_F(Picking, APressOfTheLeftButtonRecordsTheClickUntilTheNext) {
  struct Step {
    int x, y, buttons;
    int32_t near_picked, far_picked;
  } steps[] = {
      {320, 240, 0, 0, 0},   // no press
      {320, 240, 2, 0, 0},   // the right button is no click
      {320, 240, 3, -1, 0},  // the left one is
      {20, 240, 1, -1, 0},   // held and moved: still the same click
      {20, 240, 0, -1, 0},   // released: the click stands
      {20, 240, 1, 0, 0},    // a click on nothing
  };
  for (const Step& s : steps) {
    mouse(s.x, s.y, s.buttons);
    pick_poll();
    EXPECT_EQ(call(builtin_visual_picked, ref(kNear)), s.near_picked) << s.x << " " << s.buttons;
    EXPECT_EQ(call(builtin_visual_picked, ref(kFar)), s.far_picked) << s.x << " " << s.buttons;
  }
  EXPECT_EQ(call(builtin_visual_picked, 0), 0) << "nothing picked is not element 0";
}

TEST_F(Picking, RaysLeaveOutTheirCasterAndMarker) {
  // From inside the far box along z: it is left out, nothing lies beyond.
  EXPECT_EQ(call(builtin_visual_ray, ref(kFar), 0), 0);
  // From the camera, with the near box as the marker: the far box is hit.
  const int32_t far_z = rig.element(kFar).position_z;
  EXPECT_EQ(call(builtin_visual_ray, ref(kCamera), ref(kNear)), ref(kFar));
  EXPECT_NEAR(rig.element(kNear).position_z, far_z - kMetre / 2, 8);
  EXPECT_EQ(call(builtin_visual_ray, static_cast<int32_t>(kClonedModelBit), 0), 0);
}

TEST_F(Picking, SpriteDepthIsBoundedBothWays) {
  // Metres: where the camera stands, where the box stands, the w expected.
  struct Case {
    int32_t camera_z, z, w;
  } cases[] = {{0, 5, 5}, {0, 4000, 4000}, {-100, 4000, 4100}, {-100, 4190, 4194}, {100, -4000, -4100},
               {100, -4190, -4194}};
  for (const Case& c : cases) {
    rig.element(kCamera).position_z = c.camera_z * kMetre;
    rig.render();
    rig.element(kNear).position_z = c.z * kMetre;
    EXPECT_NEAR(call(builtin_sprite_3d_pos, ref(kNear), ref(kSprite), 0, 0, ref(kCamera)), int64_t{c.w} * kMetre, 4096)
        << c.camera_z << " " << c.z;
  }
  // One metre right at five metres: 256 / 5 pixels right of the centre.
  rig.element(kCamera).position_z = 0;
  rig.render();
  rig.element(kNear).position_x = kMetre;
  rig.element(kNear).position_z = 5 * kMetre;
  call(builtin_sprite_3d_pos, ref(kNear), ref(kSprite), 10, 20, ref(kCamera));
  EXPECT_EQ(rig.element(kSprite).position_x, 320 + 51 + 10);
  EXPECT_EQ(rig.element(kSprite).position_y, 240 + 20);
  EXPECT_EQ(call(builtin_sprite_3d_pos, ref(kNear), ref(kSprite), 0, 0, ref(kFar)), 0) << "no camera";
}

TEST_F(Picking, CameraFieldOfView) {
  EXPECT_EQ(call(builtin_camera_fov, ref(kCamera)), 8);
  EXPECT_EQ(call(builtin_camera_fov, ref(kSmallCamera)), 6);
  EXPECT_EQ(call(builtin_camera_fov, ref(kNear)), 0);
  const rm::Viewport& v = *scene().objects[size_t(object_index(rig.element(kCamera).current_frame))].viewport;
  call(builtin_camera_fov_set, ref(kCamera), 480);
  EXPECT_FLOAT_EQ(v.field(), 1.0f * 240 / 480);
  call(builtin_camera_fov_set, ref(kCamera), 0);
  call(builtin_camera_fov_set, ref(kCamera), -5);
  EXPECT_FLOAT_EQ(v.field(), 0.5f) << "a lens of 0 or less changes nothing";
}

TEST_F(Picking, SpriteClipRectangleAndSize) {
  call(builtin_sprite_clip_set, ref(kSprite), 110, 120, 105, 125);
  EXPECT_EQ(call(builtin_sprite_clip_x1, ref(kSprite)), 110);
  EXPECT_EQ(call(builtin_sprite_clip_x2, ref(kSprite)), 120);
  EXPECT_EQ(call(builtin_sprite_clip_y1, ref(kSprite)), 105);
  EXPECT_EQ(call(builtin_sprite_clip_y2, ref(kSprite)), 125);
  const ElementRecord& s = rig.element(kSprite);
  EXPECT_EQ(s.area[0], 110);
  EXPECT_EQ(s.area[1], 105);
  EXPECT_EQ(s.area[2], 120);
  EXPECT_EQ(s.area[3], 125);
  const ObjectRecord& image = *object_from_ref(s.current_frame);
  EXPECT_EQ(call(builtin_sprite_dim_x, ref(kSprite)), image.ints()[3]);
  EXPECT_EQ(call(builtin_sprite_dim_y, ref(kSprite)), image.ints()[4]);
  EXPECT_GT(call(builtin_sprite_dim_x, ref(kSprite)), 0);
  // Not a sprite: nothing read, nothing written.
  call(builtin_sprite_clip_set, ref(kCounter), 1, 2, 3, 4);
  EXPECT_EQ(rig.element(kCounter).area[0], 10);
  EXPECT_EQ(call(builtin_sprite_clip_x2, ref(kCounter)), 0);
  EXPECT_EQ(call(builtin_sprite_dim_x, ref(kCounter)), 0);
  EXPECT_EQ(call(builtin_sprite_dim_y, static_cast<int32_t>(kClonedModelBit)), 0);
  // Outside the clip rectangle no pixel is drawn, so none is picked.
  mouse(108, 110);
  EXPECT_EQ(call(builtin_sprite_picked, ref(kSprite)), 0);
}

}  // namespace
}  // namespace vexor::test
