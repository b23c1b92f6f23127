// The colour, material and light built-ins on a loaded scene: a light, a
// visual, a BACKGROUND panel of one palette colour and an X model.
#include "present/colour_builtins.h"

#include <gtest/gtest.h>

#include "core/element_record.h"
#include "present/part_builtins.h"
#include "present/part_paths.h"
#include "present/scene.h"
#include "present/scene_rig.h"
#include "world/line_fields.h"
#include "world/references.h"

namespace vexor::test {
namespace {

// Element indices in the order rig.load is given its lines, with the camera at 0.
constexpr int kLight = 1, kVisual = 2, kPanel = 3, kModel = 4;
// Palette index that fills the panel's picture, so the BACKGROUND built-in has a known answer.
constexpr uint8_t kPanelColour = 77;

class ColourBuiltins : public ::testing::Test {
 protected:
  // Writes a 2 by 2 PCX of palette colour 77 and points field 2 of the background line at it. The
  // light line carries colour 200-100-50 and intensity 512, which the tests below read back.
  void SetUp() override {
    rig.dir.write("bckgrnds/panel.pcx", pcx_filled(2, 2, kPanelColour));
    std::string panel = rig.line(kBackgroundType, "0/0/99/99/2x2");
    set_line_field(&panel, 2, rig.path("bckgrnds/panel.pcx"));
    rig.load({rig.line(kCameraType, "0/0/639/479/0/20&40/8"), rig.line(kLightType, "1/200-100-50/512"),
              rig.line(kVisualType), panel, rig.line(kModelType)});
  }
  // The reference brains pass for element i.
  int32_t ref(int i) const { return element_ref(i); }
  SceneRig rig;
};

TEST_F(ColourBuiltins, LightColourReadsBackWhatWasSetAndOnlyLightsHaveOne) {
  EXPECT_EQ(call(builtin_light_color_red, ref(kLight)), 200);
  EXPECT_EQ(call(builtin_light_color_green, ref(kLight)), 100);
  EXPECT_EQ(call(builtin_light_color_blue, ref(kLight)), 50);
  // Set values go to the light as fractions of 255, so 128 becomes 128/255 and 255 becomes 1, with
  // alpha 1.
  call(builtin_light_color_set, ref(kLight), 10, 128, 255);
  EXPECT_EQ(call(builtin_light_color_red, ref(kLight)), 10);
  EXPECT_EQ(call(builtin_light_color_green, ref(kLight)), 128);
  EXPECT_EQ(call(builtin_light_color_blue, ref(kLight)), 255);
  const rm::Colour expected{10 / 255.0f, 128 / 255.0f, 1, 1};
  EXPECT_EQ(scene().objects[object_index(rig.element(kLight).current_frame)].light->colour, expected);
  // A visual has no light: nothing to read, nothing changes.
  call(builtin_light_color_set, ref(kVisual), 1, 2, 3);
  call(builtin_light_intensity_set, ref(kVisual), 100);
  EXPECT_EQ(call(builtin_light_color_red, ref(kVisual)), 0);
  EXPECT_EQ(call(builtin_light_intensity, ref(kVisual)), 0);
  // A reference carrying only kClonedModelBit names no light and reads 0.
  EXPECT_EQ(call(builtin_light_color_red, static_cast<int32_t>(kClonedModelBit)), 0);
}

TEST_F(ColourBuiltins, LightIntensityKeepsTheLowTenBits) {
  // The project's attenuation of 512 reads back as it was given.
  EXPECT_EQ(call(builtin_light_intensity, ref(kLight)), 512);
  struct Case {
    int32_t value, read;
  } cases[] = {{0, 0}, {1, 1}, {300, 300}, {1023, 1023}, {1024, 0}, {1024 + 300, 300}, {-1, 1023}};
  for (const Case& c : cases) {
    call(builtin_light_intensity_set, ref(kLight), c.value);
    EXPECT_EQ(call(builtin_light_intensity, ref(kLight)), c.read) << c.value;
  }
  call(builtin_light_intensity_set, ref(kLight), 256);
  // An intensity of 256 must give the light a linear attenuation of 0.75.
  EXPECT_FLOAT_EQ(scene().objects[object_index(rig.element(kLight).current_frame)].light->linear, 0.75f);
}

TEST_F(ColourBuiltins, BackgroundColourIsThePanelsPaletteIndex) {
  EXPECT_EQ(call(builtin_background_color, ref(kPanel)), kPanelColour);
  EXPECT_EQ(call(builtin_background_color, ref(kVisual)), 0);
  // 12345 is not an element reference, so it reads 0 like a visual with no panel.
  EXPECT_EQ(call(builtin_background_color, 12345), 0);
}

TEST_F(ColourBuiltins, VisualColourTakesOverFromTheMeshAndGivesBack) {
  for (int i : {kVisual, kModel}) {
    rm::Frame* f = rig.frame_of(i);
    ASSERT_NE(f, nullptr) << i;
    // 51/255 is 0.2, so the frame's colour is 1, 0.2, 0 and the frame, not the mesh, supplies the
    // material.
    call(builtin_visual_color_set, ref(i), 255, 51, 0);
    EXPECT_EQ(f->material_mode, rm::MaterialMode::kFromFrame) << i;
    EXPECT_EQ(f->colour, (rm::Colour{1, 0.2f, 0, 1})) << i;
    // A negative red hands the material back to the mesh.
    call(builtin_visual_color_set, ref(i), -1, 0, 0);
    EXPECT_EQ(f->material_mode, rm::MaterialMode::kFromMesh) << i;
  }
  // A light's frame is not a visual's: untouched.
  rm::Frame* light = rig.frame_of(kLight);
  call(builtin_visual_color_set, ref(kLight), 255, 0, 0);
  // The light's frame keeps kFromParent, so the call changed nothing there.
  EXPECT_EQ(light->material_mode, rm::MaterialMode::kFromParent);
}

// The visual's meshes are shared by every element showing its file: the
// colour goes on the element's own frame and the meshes keep theirs.
TEST_F(ColourBuiltins, RgbaColoursAVisualThatIsOnAndNotItsSharedMeshes) {
  rm::Frame* f = rig.frame_of(kVisual);
  ASSERT_FALSE(f->visuals().empty());
  const rm::MeshPtr mesh = part_mesh(*f, 0);
  ASSERT_NE(mesh, nullptr);
  const rm::Colour mesh_colour = mesh->colour();
  const rm::Colour wanted{0, 0, 1, 0.2f};
  rig.element(kVisual).flags &= ~flag::kOn;
  // While the element's kOn flag is cleared, the call leaves the frame's material mode alone.
  call(builtin_visual_rgba_set, ref(kVisual), 0, 0, 255, 51);
  EXPECT_NE(f->material_mode, rm::MaterialMode::kFromFrame);
  rig.element(kVisual).flags |= flag::kOn;
  call(builtin_visual_rgba_set, ref(kVisual), 0, 0, 255, 51);
  EXPECT_EQ(f->material_mode, rm::MaterialMode::kFromFrame);
  // Alpha 51 becomes 0.2 on the frame, while the shared mesh keeps the colour it had.
  EXPECT_EQ(f->colour, wanted);
  EXPECT_EQ(mesh->colour(), mesh_colour);
}

TEST_F(ColourBuiltins, TranslucentSetsOnlyFlagBitFive) {
  ElementRecord& e = rig.element(kVisual);
  // Masking the translucent bit out of the starting flags makes the check hold whatever that bit
  // was before.
  const int32_t before = e.flags & ~flag::kTranslucent;
  call(builtin_translucent, ref(kVisual), 3);
  EXPECT_EQ(e.flags, before | flag::kTranslucent);
  call(builtin_translucent, ref(kVisual), 2);
  EXPECT_EQ(e.flags, before);
}

TEST_F(ColourBuiltins, MaterialApplyHandsTheRecordToTheCurrentPart) {
  // Field 0 gets 500, 250, 0, 1000 in thousandths, so diffuse is 0.5, 0.25, 0, 1. Field 2 gets 0,
  // 0, 100, 1000, so emissive is 0, 0, 0.1, 1. Field 4 gets power 20000, which reads back as 20.
  call(builtin_material_set, 0, 500, 250, 0, 1000);
  call(builtin_material_set, 2, 0, 0, 100, 1000);
  call(builtin_material_set, 4, 20000, 0, 0, 0);
  // Field 5 is ignored. Fields 1 and 3 are never set, so ambient and specular must stay at their
  // defaults.
  call(builtin_material_set, 5, 7, 7, 7, 7);  // no such field
  call(builtin_h_part_set, 0, -1, -1, -1, 0);
  call(builtin_material_apply, ref(kVisual));
  const auto& o = rig.frame_of(kVisual)->material_override;
  ASSERT_TRUE(o.has_value());
  rm::MaterialOverride expected = default_material_override();
  expected.diffuse = {0.5f, 0.25f, 0, 1};
  expected.emissive = {0, 0, 0.1f, 1};
  expected.power = 20;
  EXPECT_EQ(o->diffuse, expected.diffuse);
  EXPECT_EQ(o->ambient, expected.ambient);
  EXPECT_EQ(o->emissive, expected.emissive);
  EXPECT_EQ(o->specular, expected.specular);
  EXPECT_EQ(o->power, expected.power);
  EXPECT_EQ(o->flags, expected.flags);
  // A path that reaches no part applies nothing.
  call(builtin_h_part_set, 0, 5, -1, -1, 0);
  call(builtin_material_apply, ref(kModel));
  EXPECT_FALSE(rig.frame_of(kModel)->material_override);
  for (const rm::FramePtr& child : rig.frame_of(kModel)->children()) EXPECT_FALSE(child->material_override);
}

}  // namespace
}  // namespace vexor::test
