// The shadow built-ins on a loaded scene: a point light above a comb of
// many small separate triangles (each edge its own silhouette edge) and a
// floor that receives its volume shadows, and an X model for part paths.
#include "present/shadow_builtins.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/rm/visuals.h"
#include "present/part_builtins.h"
#include "present/part_paths.h"
#include "present/scene.h"
#include "present/scene_rig.h"
#include "present/visual_fixtures.h"
#include "world/line_fields.h"
#include "world/references.h"

namespace vexor::test {
namespace {

// Element indices in the order SetUp loads the lines: the camera is 0, then the light, comb, floor
// and model.
constexpr int kLight = 1, kComb = 2, kFloor = 3, kModel = 4;
constexpr int kCombTriangles = 500;

// Small triangles side by side in y = 0, facing up once built.
std::vector<Triangle3ds> comb() {
  std::vector<Triangle3ds> out;
  for (int i = 0; i < kCombTriangles; ++i) {
    // Each triangle is 0.008 wide and starts 0.01 after the one before, so neighbours never share
    // an edge; x runs from -2.5 to 2.49.
    const float x = -2.5f + 0.01f * float(i);
    out.push_back({x, 0, 0, x + 0.008f, 0, 0, x, 0, 0.3f});
  }
  return out;
}

// A wide, thin floor: the cube's x and z coordinates are scaled by 6 and its y by 0.2. A
// Triangle3ds holds corner k at 3k, 3k + 1 and 3k + 2.
std::vector<Triangle3ds> slab() {
  std::vector<Triangle3ds> out = cube_triangles();
  for (Triangle3ds& t : out)
    for (int k = 0; k < 3; ++k) t[size_t(3 * k)] *= 6, t[size_t(3 * k + 1)] *= 0.2f, t[size_t(3 * k + 2)] *= 6;
  return out;
}

// Field 6 of an element line is where these tests put its height.
std::string at_height(std::string line, const char* y) {
  set_line_field(&line, 6, y);
  return line;
}

// A point light pointing straight down, for the directional mode.
std::string light_line_of(const SceneRig& rig) {
  std::string l = rig.line(kLightType, "1/255-255-255/0");
  set_line_field(&l, 11, "90");
  return l;
}

class ShadowBuiltins : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both models and their one-part visual files go into the working folder, and the parts name
    // the models by paths relative to it.
    rig.dir.write("3dsfiles/comb.3ds", model_3ds(comb()));
    rig.dir.write("3dsfiles/slab.3ds", model_3ds(slab()));
    PartSpec part;
    part.model = "./3dsfiles/comb.3ds";
    rig.dir.write("visuals/comb.v3d", visual_file({part}));
    part.model = "./3dsfiles/slab.3ds";
    rig.dir.write("visuals/slab.v3d", visual_file({part}));
    std::string comb_line = at_height(rig.line(kVisualType), "1");
    // Field 2 of a visual line holds the path of its visual file.
    set_line_field(&comb_line, 2, rig.path("visuals/comb.v3d"));
    std::string floor_line = at_height(rig.line(kVisualType), "-1");
    set_line_field(&floor_line, 2, rig.path("visuals/slab.v3d"));
    // The light is at 5, the comb at 1 and the floor at -1, so the comb lies between the light and
    // the floor it shadows.
    rig.load({rig.line(kCameraType, "0/0/639/479/0/20&40/8"), at_height(light_line_of(rig), "5"),
              comb_line, floor_line, rig.line(kModelType)});
    rig.render();  // frames stand where their elements are
    // Every test starts with levels -1 and visual index 0 as the part path; volume_add looks for
    // the mesh at this visual index.
    call(builtin_h_part_set, 0, -1, -1, -1, 0);
  }
  SceneRig rig;
};

TEST_F(ShadowBuiltins, PlaneListTakesWholeGroupsAndIsNeverOverrun) {
  Scene& s = scene();
  // One silhouette group of 1501 planes cannot fit at all.
  call(builtin_v_shadow_volume_add, element_ref(kComb), 1, element_ref(kLight));
  // A group of n planes takes 6n + 1 floats (4 planes take 25), and used() counts the end mark, so
  // an empty list reports 1. The 1501 planes would need 9007 floats, so the whole group is
  // refused.
  EXPECT_EQ(s.shadow_planes.used(), 1);
  // A group of four planes per lit face: 279 of the 500 fit.
  call(builtin_v_shadow_volume_add, element_ref(kComb), 3, element_ref(kLight));
  // 279 groups fill 6976 floats; a 280th would need 7001, which is past the list's end, so that
  // face and every later face are dropped.
  EXPECT_EQ(s.shadow_planes.groups().size(), 279u);
  EXPECT_EQ(s.shadow_planes.used(), 279 * 25 + 1);
  // A second add on the full list takes nothing.
  call(builtin_v_shadow_volume_add, element_ref(kComb), 3, element_ref(kLight));
  EXPECT_EQ(s.shadow_planes.groups().size(), 279u);
  EXPECT_LE(s.shadow_planes.used(), kShadowPlaneFloats);

  // The volume shadow's frame gets one visual per group in the list and hangs under shadow_scene,
  // not under the main scene.
  call(builtin_v_shadow_create, element_ref(kFloor));
  ASSERT_EQ(s.volume_shadows.size(), 1u);
  EXPECT_EQ(s.volume_shadows[0].frame->visuals().size(), 279u);
  EXPECT_EQ(s.volume_shadows[0].frame->parent(), s.shadow_scene.get());
  rig.render();

  // Reset brings the list back to its end mark alone. The shadow made earlier keeps its 279
  // visuals, while one made now gets none.
  call(builtin_v_shadow_volume_reset);
  EXPECT_EQ(s.shadow_planes.used(), 1);
  call(builtin_v_shadow_create, element_ref(kFloor));
  ASSERT_EQ(s.volume_shadows.size(), 2u);
  EXPECT_TRUE(s.volume_shadows[1].frame->visuals().empty());
}

TEST_F(ShadowBuiltins, VolumeAddNeedsAMeshAtThePathsVisualAndALight) {
  Scene& s = scene();
  call(builtin_h_part_set, 0, -1, -1, -1, 1);  // the comb has one visual only
  call(builtin_v_shadow_volume_add, element_ref(kComb), 3, element_ref(kLight));
  call(builtin_h_part_set, 0, -1, -1, -1, 0);
  call(builtin_v_shadow_volume_add, element_ref(kComb), 3, static_cast<int32_t>(0x80000001u));
  call(builtin_v_shadow_volume_add, element_ref(kComb), 0, element_ref(kLight));
  // Visual index 1, a reference that is not a light, and mode 0 each add nothing.
  EXPECT_EQ(s.shadow_planes.used(), 1);
  // Mode 2 makes groups for lit faces, and with the light above the upward-facing comb, some faces
  // are lit.
  call(builtin_v_shadow_volume_add, element_ref(kComb), 2, element_ref(kLight));
  EXPECT_GT(s.shadow_planes.used(), 1);
}

// Counts the planar Shadow visuals on f and, recursively, on every frame below it.
size_t planar_shadows(const rm::Frame& f) {
  size_t n = 0;
  for (const rm::Visual& v : f.visuals()) n += std::holds_alternative<std::shared_ptr<rm::Shadow>>(v);
  for (const rm::FramePtr& c : f.children()) n += planar_shadows(*c);
  return n;
}

TEST_F(ShadowBuiltins, ShadowAddFollowsThePartPathAndTakesThePlaneSet) {
  // The X model's frame has child frames for the part path's levels to walk.
  rm::Frame& model = *rig.frame_of(kModel);
  ASSERT_FALSE(model.children().empty());
  // Level 1 beyond the children: the path reaches nothing.
  call(builtin_h_part_set, 0, 99, -1, -1, 0);
  call(builtin_shadow_add, element_ref(kModel), element_ref(kLight));
  EXPECT_EQ(planar_shadows(model), 0u);
  // Not a light: nothing either.
  call(builtin_h_part_set, 0, -1, -1, -1, 0);
  call(builtin_shadow_add, element_ref(kModel), element_ref(kFloor));
  EXPECT_EQ(planar_shadows(model), 0u);

  // These set the plane point and normal for shadows added from now on; the checks below read them
  // as point (0, -1, 0.5) and normal (0.5, 1023/1024, 0).
  call(builtin_shadow_location_set, 0, -512000, 256000);
  call(builtin_shadow_orientation_set, 1024 + 512, 0x3FF, 0);
  call(builtin_shadow_add, element_ref(kModel), element_ref(kLight));
  const rm::Frame& part = *model.children()[0];
  EXPECT_GT(planar_shadows(part), 0u);
  // Equal counts mean every shadow went under the first child, and none onto the model's own frame
  // or another child.
  EXPECT_EQ(planar_shadows(part), planar_shadows(model));
  const rm::Shadow* first = nullptr;
  // A depth-first search that keeps the first Shadow visual it meets.
  std::function<void(const rm::Frame&)> find = [&](const rm::Frame& f) {
    for (const rm::Visual& v : f.visuals())
      if (auto* s = std::get_if<std::shared_ptr<rm::Shadow>>(&v); s && !first) first = s->get();
    for (const rm::FramePtr& c : f.children()) find(*c);
  };
  find(part);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->plane_point, (rm::Vec3{0, -1, 0.5f}));
  EXPECT_EQ(first->plane_normal, (rm::Vec3{0.5f, 1023.0f / 1024, 0}));
  // The shadow carries the light held by the scene object of the light element's current frame.
  EXPECT_EQ(first->light, scene().objects[object_index(rig.element(kLight).current_frame)].light);
  // A VISUAL's own frame is its part, whatever the levels say.
  call(builtin_h_part_set, 5, 5, -1, -1, 0);
  call(builtin_shadow_add, element_ref(kComb), element_ref(kLight));
  EXPECT_EQ(planar_shadows(*rig.frame_of(kComb)), 1u);
}

TEST_F(ShadowBuiltins, FactorTakesDepthsFromOneToAThousand) {
  struct Row {
    int32_t depth, multi;
    float offset;
    bool multi_layer;
  } rows[] = {{500, 1, 0.5f, true}, {0, 0, 0.5f, false}, {1001, 7, 0.5f, true}, {1, 0, 0.001f, false},
              {1000, 0, 1.0f, false}, {-3, 1, 1.0f, true}};
  // The rows run in order on one scene, so a refused depth shows the previous row's offset: 0 and
  // 1001 keep 0.5 from the 500 row, and -3 keeps 1.0 from the 1000 row. In range, the offset is
  // depth / 1000 (1 gives 0.001). Multi-layer follows a non-zero multi, whatever the depth.
  for (const Row& r : rows) {
    call(builtin_v_shadow_factor, r.depth, r.multi);
    EXPECT_FLOAT_EQ(scene().modes.shadow_depth_offset, r.offset) << r.depth;
    EXPECT_EQ(scene().modes.shadow_multi_layer, r.multi_layer) << r.depth;
  }
}

TEST_F(ShadowBuiltins, MaterialRecordReachesShadowsMadeBeforeAndAfter) {
  Scene& s = scene();
  call(builtin_v_shadow_volume_add, element_ref(kComb), 2, element_ref(kLight));
  call(builtin_v_shadow_create, element_ref(kFloor));
  // Values are in thousandths. Field 0 sets diffuse (100, 200, 300, 500 give 0.1, 0.2, 0.3, 0.5),
  // field 2 sets emissive and field 4 sets power (7500 gives 7.5). Ambient is never set and stays
  // at 1.
  call(builtin_v_shadow_set, 0, 100, 200, 300, 500);
  call(builtin_v_shadow_set, 2, 10, 20, 30, 1000);
  call(builtin_v_shadow_set, 4, 7500, 0, 0, 0);
  call(builtin_v_shadow_set, 5, 999, 999, 999, 999);  // no such field
  // One shadow existed before the sets and one is made after them; the loop checks that both carry
  // the same record.
  call(builtin_v_shadow_create, element_ref(kFloor));
  ASSERT_EQ(s.volume_shadows.size(), 2u);
  for (const VolumeShadow& v : s.volume_shadows) {
    ASSERT_TRUE(v.frame->material_override);
    const rm::MaterialOverride& o = *v.frame->material_override;
    EXPECT_EQ(o.diffuse, (rm::Colour{0.1f, 0.2f, 0.3f, 0.5f}));
    EXPECT_EQ(o.emissive, (rm::Colour{0.01f, 0.02f, 0.03f, 1}));
    EXPECT_EQ(o.ambient, (rm::Colour{1, 1, 1, 1}));
    EXPECT_FLOAT_EQ(o.power, 7.5f);
  }
}

TEST_F(ShadowBuiltins, UpdateRealignsOnlyShownReceiversAndDeleteRemovesEveryFrame) {
  Scene& s = scene();
  call(builtin_v_shadow_volume_add, element_ref(kComb), 2, element_ref(kLight));
  call(builtin_v_shadow_create, element_ref(kFloor));
  ASSERT_EQ(s.volume_shadows.size(), 1u);
  rm::Frame& shadow = *s.volume_shadows[0].frame;
  // A new volume shadow starts at the floor's position.
  EXPECT_EQ(shadow.position(nullptr), (rm::Vec3{0, -1, 0}));
  rig.frame_of(kFloor)->set_position(nullptr, {2, -1, 0});
  rig.element(kFloor).flags &= ~flag::kOn;
  // While the floor is off, update leaves the shadow where it was; once the floor is on again,
  // update moves the shadow to the floor's new place.
  call(builtin_v_shadow_update, element_ref(kFloor));
  EXPECT_EQ(shadow.position(nullptr), (rm::Vec3{0, -1, 0}));
  rig.element(kFloor).flags |= flag::kOn;
  call(builtin_v_shadow_update, element_ref(kFloor));
  EXPECT_EQ(shadow.position(nullptr), (rm::Vec3{2, -1, 0}));

  // Delete empties the volume shadow list and removes their frames from shadow_scene.
  call(builtin_v_shadow_delete);
  EXPECT_TRUE(s.volume_shadows.empty());
  EXPECT_TRUE(s.shadow_scene->children().empty());
}

}  // namespace
}  // namespace vexor::test
