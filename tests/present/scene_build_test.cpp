// The scene a project's objects make: roots, cameras and their viewports for
// each display mode, lights, the hood, and the tear-down that releases all.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "core/arena.h"
#include "platform/rm/wrap.h"
#include "present/hood.h"
#include "present/render_builtins.h"
#include "present/scene.h"
#include "present/scene_rig.h"
#include "world/element_types.h"
#include "world/line_fields.h"
#include "world/project.h"
#include "world/references.h"

namespace vexor::test {
namespace {

// Resolves an element to its scene object through the element's current frame reference and
// returns that object's viewport; a null viewport is recorded as a test failure.
rm::Viewport& viewport_of(int element) {
  rm::Viewport* vp = scene().objects[object_index(arena().elements[element].current_frame)].viewport.get();
  EXPECT_NE(vp, nullptr);
  return *vp;
}

// Each row pairs a display mode bit with the percentage the camera rectangle is expected to grow
// by. For bit 16 (160%) the rectangle at x 100, y 50, 240 by 200 pixels becomes left 160, top 80,
// 384 by 320. Front 1, back 30 and field 240/256 do not depend on the mode.
TEST(SceneBuild, CameraViewportsAreScaledForTheDisplayMode) {
  struct Row {
    int mode_bit, percent;
  } rows[] = {{1, 100}, {2, 100}, {4, 125}, {8, 125}, {16, 160}, {32, 160}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.mode_bit);
    SceneRig rig(r.mode_bit);
    // x1 100, y1 50, x2 339, y2 249: 240 x 200 pixels; lens 2^8.
    rig.load({rig.line(kCameraType, "100/50/339/249/0/20&40/8")});
    const rm::Viewport& vp = viewport_of(0);
    EXPECT_EQ(vp.left(), 100 * r.percent / 100);
    EXPECT_EQ(vp.top(), 50 * r.percent / 100);
    EXPECT_EQ(vp.width(), 240 * r.percent / 100);
    EXPECT_EQ(vp.height(), 200 * r.percent / 100);
    EXPECT_FLOAT_EQ(vp.front(), 1.0f);
    EXPECT_FLOAT_EQ(vp.back(), 30.0f);
    EXPECT_FLOAT_EQ(vp.field(), 240.0f / 256.0f);
    // The camera looks from a frame of the main scene.
    ASSERT_NE(vp.camera(), nullptr);
    EXPECT_EQ(vp.camera()->parent(), scene().main_scene.get());
  }
}

// The callback runs after the objects are loaded and before the scene is built, so the front value
// it sets is the one the build reads and writes back. Out-of-range values become 100, so front is
// 100/100 = 1.0 and field is 240 * 1.0 / 128 = 1.875 for lens 7. A stored 50 gives front 0.5 and
// field 0.9375. The back plane takes clip_distance directly.
TEST(SceneBuild, FrontValueOutsideOneToHundredIsStoredBackAsHundred) {
  struct Row {
    int32_t front, stored;
  } rows[] = {{0, 100}, {101, 100}, {-7, 100}, {1, 1}, {50, 50}, {100, 100}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.front);
    SceneRig rig;
    rig.load({rig.line(kCameraType, "0/0/639/479/0/20&40/7")}, [&] {
      project().scene.camera_field = r.front;
      project().scene.clip_distance = 40;
    });
    EXPECT_EQ(project().scene.camera_field, r.stored);
    const rm::Viewport& vp = viewport_of(0);
    const float front = float(r.stored) / 100;
    EXPECT_FLOAT_EQ(vp.front(), front);
    EXPECT_FLOAT_EQ(vp.back(), 40.0f);
    EXPECT_FLOAT_EQ(vp.field(), 240 * front / 128);
  }
}

// Fog distances are divided by 512, so 5120 gives 10 and 12800 gives 25. Every root takes the fog
// colour as both background and fog colour. Only the overlay draws back to front, and the
// background root is the one that never turns fog on.
TEST(SceneBuild, RootsSortFrontToBackButTheOverlayAndKeepFogOffUntilAsked) {
  SceneRig rig;
  rig.load({rig.line(kCameraType, "0/0/639/479/0/20&40/8")}, [] {
    project().scene.fog_start = 5120;   // 10 world units
    project().scene.fog_end = 12800;    // 25
    project().scene.fog_colour = 0xFF336699;
  });
  Scene& s = scene();
  EXPECT_EQ(s.background_scene->sort_mode, rm::SortMode::kFrontToBack);
  EXPECT_EQ(s.main_scene->sort_mode, rm::SortMode::kFrontToBack);
  EXPECT_EQ(s.shadow_scene->sort_mode, rm::SortMode::kFrontToBack);
  EXPECT_EQ(s.overlay_scene->sort_mode, rm::SortMode::kBackToFront);
  const rm::Frame* roots[] = {s.background_scene.get(), s.main_scene.get(), s.shadow_scene.get(),
                              s.overlay_scene.get()};
  for (const rm::Frame* root : roots) {
    EXPECT_FALSE(root->scene_settings.fog);
    EXPECT_EQ(rm::colour_to_argb(root->scene_settings.background), 0xFF336699u);
    EXPECT_EQ(rm::colour_to_argb(root->scene_settings.fog_colour), 0xFF336699u);
  }
  for (const rm::Frame* root : {s.main_scene.get(), s.shadow_scene.get(), s.overlay_scene.get()}) {
    EXPECT_FLOAT_EQ(root->scene_settings.fog_start, 10.0f);
    EXPECT_FLOAT_EQ(root->scene_settings.fog_end, 25.0f);
  }
  // Switching fog on reaches the main, shadow and overlay roots but leaves the background root
  // without fog; 0 switches it off again.
  builtin_fogeffect_set(1, 0, 0, 0, 0, 0);
  EXPECT_FALSE(s.background_scene->scene_settings.fog);
  for (const rm::Frame* root : {s.main_scene.get(), s.shadow_scene.get(), s.overlay_scene.get()})
    EXPECT_TRUE(root->scene_settings.fog);
  builtin_fogeffect_set(0, 0, 0, 0, 0, 0);
  EXPECT_FALSE(s.main_scene->scene_settings.fog);
  // Both override records start as the scene's defaults.
  EXPECT_EQ(s.shadow_material.flags, 0x1Fu);
  EXPECT_FLOAT_EQ(s.apply_material.power, 5.0f);
}

// Each settings string is kind/red-green-blue/attenuation. The colour becomes opaque ARGB, so
// 10-20-30 gives 0xFF0A141E, and linear attenuation is 1 minus the low ten bits over 1024. For
// example, 1536 keeps 512 and gives 0.5. Constant and quadratic terms are always 0 and range is
// 30. A light that is off keeps its kind but has a black colour.
TEST(SceneBuild, LightsTakeKindColourAndAttenuationAndAreBlackWhileOff) {
  struct Row {
    const char* settings;
    bool on;
    rm::LightKind kind;
    uint32_t colour;
    float linear;
  } rows[] = {
      {"0/10-20-30/0", true, rm::LightKind::kAmbient, 0xFF0A141E, 1.0f},
      {"1/255-240-200/1000", true, rm::LightKind::kPoint, 0xFFFFF0C8, 1 - 1000.0f / 1024},
      {"2/255-0-0/1023", true, rm::LightKind::kSpot, 0xFFFF0000, 1 - 1023.0f / 1024},
      // Only the low ten bits of the attenuation count.
      {"3/0-255-0/1536", true, rm::LightKind::kDirectional, 0xFF00FF00, 1 - 512.0f / 1024},
      {"4/1-2-3/0", false, rm::LightKind::kParallelPoint, 0xFF000000, 1.0f},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.settings);
    SceneRig rig;
    std::string light = rig.line(kLightType, r.settings);
    // Field 33 is the one SceneRig::line sets to 1 for every element; clearing it makes this light
    // off.
    if (!r.on) set_line_field(&light, 33, "0");
    rig.load({light});
    const SceneObject& o = scene().objects[object_index(arena().elements[0].current_frame)];
    ASSERT_TRUE(o.light);
    ASSERT_TRUE(o.frame);
    EXPECT_EQ(o.frame->parent(), scene().main_scene.get());
    ASSERT_EQ(o.frame->lights().size(), 1u);
    EXPECT_EQ(o.light->kind, r.kind);
    EXPECT_EQ(rm::colour_to_argb(o.light->colour), r.colour);
    EXPECT_FLOAT_EQ(o.light->linear, r.linear);
    EXPECT_FLOAT_EQ(o.light->constant, 0.0f);
    EXPECT_FLOAT_EQ(o.light->quadratic, 0.0f);
    EXPECT_FLOAT_EQ(o.light->range, 30.0f);
  }
}

// The first layout uses back 30 and front 100, and its scale is expected at 29.97. With front 1
// the scale is 30 * 0.9 = 27. Every wrap is a cylinder about +y. Its v origin and scale come from
// a and b, worked out from the scale. The u scale is -1 per repetition, so four repetitions give
// -4.
TEST(SceneBuild, HoodLayoutFollowsBackFrontRowsAndRepetitions) {
  // Back 30, front 100: just inside the back clip plane.
  const HoodLayout l = hood_layout(30, 100, 479, 0, 1);
  EXPECT_NEAR(l.scale, 29.97f, 1e-4f);
  const float a = 241.0f / 240 * l.scale, b = a + 242.0f / 240 * l.scale;
  for (const rm::Wrap& w : l.wraps) {
    EXPECT_EQ(w.kind, rm::WrapKind::kCylinder);
    EXPECT_EQ(w.direction, (rm::Vec3{0, 1, 0}));
    EXPECT_EQ(w.up, (rm::Vec3{0, 0, -1}));
    EXPECT_NEAR(w.origin_v, a / b, 1e-6f);
    EXPECT_NEAR(w.scale_v, -1 / b, 1e-6f);
    EXPECT_FLOAT_EQ(w.scale_u, -1.0f);
  }
  // A repeated image puts the second half's seam at +z.
  const HoodLayout r = hood_layout(30, 1, 479, 0, 4);
  EXPECT_NEAR(r.scale, 30 * (1 - 0.1f), 1e-4f);
  EXPECT_EQ(r.wraps[0].up, (rm::Vec3{0, 0, -1}));
  EXPECT_EQ(r.wraps[1].up, (rm::Vec3{0, 0, 1}));
  EXPECT_FLOAT_EQ(r.wraps[1].scale_u, -4.0f);
  // The horizon row sits at the middle of the image's rows.
  const rm::TexCoord horizon = l.wraps[0].map({0, 0, l.scale}, {});
  EXPECT_NEAR(horizon.v, -a / b, 1e-6f);
}

// Each hood half hangs under the background root with depth buffering off and a single unlit,
// mipmapped textured mesh. The vertex bound allows a 0.01% tolerance over the 29.97 scale. The
// face test checks that each face normal points from its first vertex back towards the origin, so
// the faces point inwards.
TEST(SceneBuild, HoodHalvesLoadFromTheDataFolderScaledAndTextured) {
  SceneRig rig;
  rig.load({rig.line(kCameraType, "0/0/639/479/0/20&40/8")});
  Scene& s = scene();
  for (int half = 0; half < kHoodHalves; ++half) {
    SCOPED_TRACE(half);
    const rm::FramePtr& f = s.hood_frames[half];
    ASSERT_TRUE(f);
    EXPECT_EQ(f->parent(), s.background_scene.get());
    EXPECT_EQ(f->zbuffer, rm::ZBufferMode::kDisabled);
    const rm::MeshPtr& m = s.hood_meshes[half];
    ASSERT_TRUE(m);
    ASSERT_EQ(f->visuals().size(), 1u);
    EXPECT_EQ(m->quality, rm::Quality::kUnlitFlat);
    ASSERT_TRUE(m->texture());
    EXPECT_TRUE(m->texture()->mipmap);
    // Every vertex lies within the scaled unit sphere and on its own side of x = 0.
    for (rm::Vec3 p : m->vertices()) {
      EXPECT_LE(rm::modulus(p), 29.97f * 1.0001f);
      EXPECT_TRUE(half == 0 ? p.x > 0 : p.x < 0);
    }
    // Every face shows its front to the camera at the centre.
    ASSERT_GT(m->face_count(), 100u);
    for (size_t face = 0; face < m->face_count(); ++face)
      EXPECT_GT(rm::dot(m->face_normal(face), -m->vertex(m->face(face).vertices[0])), 0) << face;
  }
  // A hood number without model files gives empty frames.
  SceneRig other;
  // The callback picks a hood number with no model files in the data folder. The build still makes
  // the frames, but they have no visuals and no meshes.
  other.load({other.line(kCameraType, "0/0/639/479/0/20&40/8")}, [] { project().scene.hood_type = 9; });
  EXPECT_TRUE(scene().hood_frames[0]);
  EXPECT_TRUE(scene().hood_frames[0]->visuals().empty());
  EXPECT_FALSE(scene().hood_meshes[1]);
}

// Weak pointers record every shared object the build made without keeping any of them alive. The
// inner block lets the rig's destructor run before the count, so any object still alive has an
// owner beyond the scene. The check for more than 60 ensures the collection actually covers the
// build.
TEST(SceneBuild, TearDownReleasesEverythingTheBuildMade) {
  std::vector<std::weak_ptr<const void>> made;
  {
    SceneRig rig;
    // The visual's field 2 points at this small two-line model file inside the rig's folder.
    rig.dir.write("v.v3d", "1|a\r\n2|b\r\n");
    std::string visual = rig.line(kVisualType);
    set_line_field(&visual, 2, rig.path("v.v3d"));
    rig.load({rig.line(kCameraType, "0/0/639/479/0/20&40/8"), rig.line(kLightType, "1/255-255-255/0"), visual});
    rig.stand_in_geometry();
    rig.render();
    Scene& s = scene();
    for (const rm::FramePtr& root : {s.background_scene, s.main_scene, s.shadow_scene, s.overlay_scene})
      made.push_back(root);
    for (const SceneObject& o : s.objects) {
      if (o.frame) made.push_back(o.frame);
      if (o.light) made.push_back(o.light);
    }
    for (const rm::FramePtr& f : s.hood_frames) made.push_back(f);
    for (const rm::MeshPtr& m : s.hood_meshes) made.push_back(m);
    for (const rm::AnimationPtr& a : s.splines) made.push_back(a);
    made.push_back(s.interpolation);
    ASSERT_GT(made.size(), 60u);
    scene_teardown();
    // s still refers to the scene state after teardown; only the pointers it held are expected to
    // be null.
    EXPECT_FALSE(s.main_scene);
    EXPECT_FALSE(s.background_scene);
    EXPECT_FALSE(s.interpolation);
    for (const SceneObject& o : s.objects) {
      EXPECT_FALSE(o.frame);
      EXPECT_FALSE(o.viewport);
      EXPECT_FALSE(o.light);
    }
  }
  int alive = 0;
  for (const auto& w : made) alive += !w.expired();
  EXPECT_EQ(alive, 0);
}

}  // namespace
}  // namespace vexor::test
