// The per-camera work of the render pass beyond drawing: frames turned to
// face the camera, chrome coordinates from camera-space normals, the
// volume-shadow pass with its clip planes put back, and the lists emptied.
#include "present/render_pass.h"

#include <gtest/gtest.h>

#include <string>

#include "core/arena.h"
#include "core/engine_state.h"
#include "platform/rm/mesh.h"
#include "present/scene.h"
#include "present/scene_rig.h"
#include "world/line_fields.h"
#include "world/references.h"

namespace vexor::test {
namespace {

std::string at(std::string line, const char* x, const char* z) {
  set_line_field(&line, 5, x);
  set_line_field(&line, 7, z);
  return line;
}

class RenderPassTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rig.load({rig.line(kCameraType, "0/0/639/479/0/20&40/8"), at(rig.line(kVisualType), "3", "4"),
              at(rig.line(kVisualType), "-3", "4")});
    rig.stand_in_geometry();
    rig.render();
  }
  SceneRig rig;
};

TEST_F(RenderPassTest, LookAtListTurnsFramesOfLiveElementsToTheCameraOnce) {
  Scene& s = scene();
  rig.element(2).flags &= ~flag::kOn;
  s.look_at_list = {element_ref(1), element_ref(2), static_cast<int32_t>(0x80000003u)};
  render_pass(false);
  rm::Vec3 d, u;
  rig.frame_of(1)->orientation(nullptr, d, u);
  // From (3, 0, 4) towards the camera at the origin.
  EXPECT_NEAR(d.x, -0.6f, 1e-5f);
  EXPECT_NEAR(d.z, -0.8f, 1e-5f);
  rig.frame_of(2)->orientation(nullptr, d, u);
  EXPECT_NEAR(d.z, 1.0f, 1e-5f);
  EXPECT_TRUE(s.look_at_list.empty());
}

TEST_F(RenderPassTest, ChromeEntriesMapCameraSpaceNormalsAndSkipShortPaths) {
  Scene& s = scene();
  rm::Frame* part = rig.frame_of(1);
  const rm::MeshPtr box = std::get<rm::MeshPtr>(part->visuals()[0]);
  // A child index past the frame's children resolves to nothing.
  ChromeEntry missing{element_ref(2), {0, -1, -1, -1}, 0};
  s.chrome_list = {ChromeEntry{element_ref(1), {-1, -1, -1, -1}, 0}, missing};
  const rm::Mesh before = *std::get<rm::MeshPtr>(rig.frame_of(2)->visuals()[0]);
  render_pass(false);
  EXPECT_TRUE(s.chrome_list.empty());
  const rm::Mat4 to_camera = part->transform_to(scene().objects[0].frame.get());
  for (size_t i = 0; i < box->vertex_count(); ++i) {
    const rm::Vec3 n = rm::normalise(rm::transform_vector(to_camera, box->normal(i)));
    EXPECT_NEAR(box->texcoord(i).u, 0.5f + 0.5f * n.x, 1e-5f) << i;
    EXPECT_NEAR(box->texcoord(i).v, 0.5f - 0.5f * n.y, 1e-5f) << i;
  }
  const rm::Mesh& after = *std::get<rm::MeshPtr>(rig.frame_of(2)->visuals()[0]);
  for (size_t i = 0; i < after.vertex_count(); ++i) EXPECT_EQ(after.texcoord(i), before.texcoord(i));
}

TEST_F(RenderPassTest, VolumeShadowsFollowTheirReceiverAndLeaveTheClipPlanesAsTheyWere) {
  Scene& s = scene();
  rm::FramePtr shadow = rm::Frame::create(s.shadow_scene);
  rm::MeshPtr dark = rm::make_box_mesh({-0.6f, -0.6f, -0.6f}, {0.6f, 0.6f, 0.6f});
  dark->set_colour({0, 0, 0, 1});
  dark->quality = rm::Quality::kUnlitFlat;
  shadow->add_visual(dark);
  s.volume_shadows.push_back({shadow, rig.frame_of(1)->shared_from_this()});
  const rm::Viewport& vp = *s.objects[0].viewport;
  const float front = vp.front(), back = vp.back(), field = vp.field();
  for (bool layers : {false, true}) {
    SCOPED_TRACE(layers);
    s.modes.shadow_multi_layer = layers;
    rig.render();
    // The shadow frame sits on its receiver and is drawn over it.
    const rm::Vec3 p = shadow->position(nullptr);
    EXPECT_FLOAT_EQ(p.x, 3.0f);
    EXPECT_FLOAT_EQ(p.z, 4.0f);
    const rm::Vec4 c = vp.transform({3, 0, 3.5f});
    EXPECT_EQ(rig.picture().read(int(c.x / c.w), int(c.y / c.w)), 0u);
    EXPECT_FLOAT_EQ(vp.front(), front);
    EXPECT_FLOAT_EQ(vp.back(), back);
    EXPECT_FLOAT_EQ(vp.field(), field);
  }
  // A hidden receiver hides its shadow.
  rig.element(1).flags &= ~flag::kVisible;
  rig.render();
  EXPECT_EQ(shadow->traversal, 0u);
}

}  // namespace
}  // namespace vexor::test
