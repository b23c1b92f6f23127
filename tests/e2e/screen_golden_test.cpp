// Pictures of small projects run through the engine binary with
// --screenshot, compared pixel for pixel with tests/e2e/golden/<name>.png.
// Each scene shows one thing the player sees; VEXOR_UPDATE_GOLDEN=1 writes
// the PNGs instead, to be looked at before they are kept.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <string>
#include <vector>

#include "core/engine_settings.h"
#include "e2e/project_fixture.h"
#include "platform/display/display.h"
#include "platform/profile/profile.h"
#include "present/visual_fixtures.h"
#include "support/corpus.h"
#include "support/golden.h"
#include "world/loader_fixtures.h"

namespace vexor::test {
namespace {

constexpr const char* kFullScreen = "0/0/639/479/0/20&40/8";

// Display modes by their bit: 1 = 640 x 480 x 16, 2 = 640 x 480 x 32,
// 32 = 1024 x 768 x 32.
class ScreenGolden : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(run_vexor(dir_.path(), {"init", "."}), 0); }

  // An element line on the kit's default aspect of `type`, switched on.
  static std::string kit_line(int type, const std::string& settings = "") {
    const std::string aspect = kit_aspect(type);
    std::string line = element_line(type, aspect.empty() ? "-" : "./" + aspect, settings);
    set_line_field(&line, 3, "./sounds/null_.wav");
    set_line_field(&line, 33, "1");
    return line;
  }
  static std::string placed(std::string line, const char* x, const char* y, const char* z) {
    set_line_field(&line, 5, x);
    set_line_field(&line, 6, y);
    set_line_field(&line, 7, z);
    return line;
  }
  static std::string turned(std::string line, const char* rx, const char* ry) {
    set_line_field(&line, 11, rx);
    set_line_field(&line, 12, ry);
    return line;
  }
  // A light from above and in front, and some ambient light.
  static std::vector<std::string> lights() {
    return {turned(kit_line(kLightType, "3/255-255-255/0"), "45", "20"), kit_line(kLightType, "0/60-60-60/0")};
  }

  void project(const std::vector<std::string>& lines, const std::vector<std::string>& brains = {}) const {
    write_project_lines(dir_, "p", lines, brains);
  }

  // Runs p.prj headless in display mode `mode` for `steps` steps and checks
  // the picture after step `shot` against the golden image `name`; the
  // picture, for further checks.
  display::Surface shoot(const std::string& name, int32_t mode, int steps, int shot) {
    write_display_mode(dir_, mode);
    const std::string png = name + ".png";
    EXPECT_EQ(run_vexor(dir_.path(), {"run", "p.prj", "--headless", "--steps", std::to_string(steps), "--screenshot", png,
                                "--screenshot-step", std::to_string(shot)}),
              0)
        << name;
    return expect_screenshot_golden(dir_.file(png), "tests/e2e/golden", name);
  }

  TempFolder dir_;
};


TEST_F(ScreenGolden, EveryTypeInTheSmallestAndTheLargestMode) {
  std::filesystem::copy_file(VEXOR_SOURCE_DIR "/examples/every_type/every_type.prj", dir_.file("p.prj"));
  const display::Surface small = shoot("every_type_640x480x16", 1, 10, 10);
  const display::Surface large = shoot("every_type_1024x768x32", 32, 10, 10);
  EXPECT_EQ(small.width(), 640);
  EXPECT_EQ(large.width(), 1024);
  EXPECT_EQ(large.height(), 768);
}

TEST_F(ScreenGolden, HoodAroundTheCamera) {
  std::vector<std::string> lines = {turned(kit_line(kCameraType, kFullScreen), "-10", "30"),
                                    placed(kit_line(kVisualType), "1", "0", "4")};
  for (const std::string& l : lights()) lines.push_back(l);
  project(lines);
  const display::Surface picture = shoot("hood", 2, 2, 2);
  // Sky above, fields below.
  const uint32_t sky = picture.read(320, 5), ground = picture.read(320, 475);
  EXPECT_GT(sky & 0xFF, (sky >> 16) & 0xFF) << std::hex << sky;
  EXPECT_GT((ground >> 8) & 0xFF, ground & 0xFF) << std::hex << ground;
}

// Boxes 3 m wide from 12 m to 29 m away; a project's fog runs from 20 m to
// 30 m, into the black of the camera fill.
TEST_F(ScreenGolden, FogFadesFarObjectsIntoTheBackground) {
  std::vector<std::string> lines = {kit_line(kCameraType, kFullScreen)};
  const char* z[] = {"12", "20", "25", "29"};
  const char* x[] = {"-4.5", "-1.5", "1.5", "4.5"};
  for (int i = 0; i < 4; ++i) {
    lines.push_back(placed(kit_line(kVisualType), x[i], "0", z[i]));
    for (int f = 42; f <= 44; ++f) set_line_field(&lines.back(), f, "3");
  }
  for (const std::string& l : lights()) lines.push_back(l);
  project(lines, {brain_lines({"background3d_set(2)", "fogeffect_set(1)"})});
  const display::Surface fogged = shoot("fog", 2, 2, 2);
  project(lines, {brain_lines({"background3d_set(2)"})});
  const display::Surface clear = shoot("fog_off", 2, 2, 2);
  // The nearest box, on the left, is untouched; the others fade.
  EXPECT_EQ(differing_pixels(fogged, clear, 0, 0, 280, 480), 0);
  EXPECT_GT(differing_pixels(fogged, clear, 280, 0, 640, 480), 200);
}

// Camera 0 (top left) looks at a flat shape; camera 1 (bottom right, drawn
// later) at a box elsewhere. Their viewports overlap at the flat's corner.
TEST_F(ScreenGolden, FlatsPriorityPutsTheFirstCamerasFlatsOverTheSecondCamera) {
  std::string flat = placed(kit_line(kFlatType), "0", "0", "3");
  for (int f = 42; f <= 44; ++f) set_line_field(&flat, f, "2");
  std::vector<std::string> lines = {kit_line(kCameraType, "0/0/399/299/0/20&40/8"),
                                    placed(kit_line(kCameraType, "200/150/599/449/0/20&40/8"), "10", "0", "0"),
                                    flat, placed(kit_line(kVisualType), "10", "0", "2.5")};
  for (const std::string& l : lights()) lines.push_back(l);
  project(lines, {brain_lines({"flats_priority_set(0)"})});
  const display::Surface under = shoot("flats_priority_0", 2, 2, 2);
  project(lines, {brain_lines({"flats_priority_set(1)"})});
  const display::Surface over = shoot("flats_priority_1", 2, 2, 2);
  EXPECT_EQ(differing_pixels(under, over, 0, 0, 640, 150), 0);
  EXPECT_EQ(differing_pixels(under, over, 0, 150, 200, 480), 0);
  EXPECT_GT(differing_pixels(under, over, 200, 150, 400, 300), 400);
}

// Without a camera on: a BACKGROUND fill and a panel, counters with a sign
// and a point, a translucent sprite cut at its rectangle's side and an
// opaque one cut at its top.
TEST_F(ScreenGolden, TwoDimensionalLayers) {
  dir_.write("bckgrnds/ochre.pcx", pcx_filled(2, 2, 2 + 36 * 5 + 6 * 3));
  std::string panel = kit_line(kBackgroundType, "40/300/279/459/2x2");
  set_line_field(&panel, 2, "./bckgrnds/ochre.pcx");
  std::string minus = placed(kit_line(kCounterType, "10000/10/1"), "20", "20", "0");
  set_line_field(&minus, 29, "-1234");
  std::string plus = placed(kit_line(kCounterType, "100/0/1"), "20", "40", "0");
  set_line_field(&plus, 29, "5678");
  std::string translucent = placed(kit_line(kSpriteType, "300/200/315/231/32x32"), "300", "200", "0");
  set_line_field(&translucent, 38, "1/0");
  std::string camera = kit_line(kCameraType, kFullScreen);
  set_line_field(&camera, 33, "0");
  project({camera, kit_line(kBackgroundType, "0/0/639/479/16x16"), panel, minus, plus, translucent,
           placed(kit_line(kSpriteType, "340/300/379/315/32x32"), "340", "290", "0")});
  shoot("layers", 2, 2, 2);
}

// A ray cast from the origin along z (by a sprite that is off, so only its
// position and rotation count) puts a small cube on the face of the cube it
// meets; seen from above and to the right, the marker stands out of the face.
TEST_F(ScreenGolden, VisualRayPutsItsMarkerOnTheFaceItMeets) {
  std::string caster = kit_line(kSpriteType);
  set_line_field(&caster, 33, "0");
  std::string marker = placed(kit_line(kVisualType), "3", "-1", "8");
  for (int f = 42; f <= 44; ++f) set_line_field(&marker, f, "0.25");
  std::vector<std::string> lines = {turned(placed(kit_line(kCameraType, kFullScreen), "2.5", "2", "1"), "23", "32"),
                                    placed(kit_line(kVisualType), "0", "0", "5"), caster, marker};
  for (const std::string& l : lights()) lines.push_back(l);
  project(lines, {brain_lines({"visual_ray(element#2,element#3)"})});
  shoot("visual_ray_marker", 2, 2, 2);
}

TEST_F(ScreenGolden, FrameImageInDisplayModeOne) {
  std::string counter = placed(kit_line(kCounterType, "1000/0/0"), "600", "460", "0");
  set_line_field(&counter, 29, "42");
  project({kit_line(kFrameType), kit_line(kCameraType, "80/60/559/419/0/20&40/8"), counter});
  shoot("frame_image", 1, 1, 1);
}

// Two rows of four cubes: colour only, six views, a flat projection, the
// cylinder, sphere and chrome wraps, faces flipped (the inside shows), and a
// cube morphed half way to a wedge.
TEST_F(ScreenGolden, VisualsInEveryTextureModeFlippedAndMorphed) {
  std::vector<Triangle3ds> cube = cube_triangles(), wedge = cube;
  for (Triangle3ds& t : wedge)
    for (int k = 0; k < 3; ++k)
      if (t[size_t(3 * k)] > 0) t[size_t(3 * k + 1)] = -0.5f;
  dir_.write("3dsfiles/cube.3ds", model_3ds(cube));
  dir_.write("3dsfiles/wedge.3ds", model_3ds(wedge));
  std::vector<PartSpec> parts(8);
  parts[0].green = 96;
  parts[0].blue = 32;
  for (int mode = 1; mode <= 5; ++mode) parts[size_t(mode)].mode = mode;
  parts[6].mode = 1;
  parts[6].flip = 1;
  parts[7].red = 64;
  parts[7].green = 160;
  parts[7].target = "./3dsfiles/wedge.3ds";
  parts[7].morph = 50;
  std::vector<std::string> lines = {
      turned(placed(kit_line(kCameraType, kFullScreen), "0", "2.5", "-6"), "22.6", "0")};
  for (size_t i = 0; i < parts.size(); ++i) {
    parts[i].model = "./3dsfiles/cube.3ds";
    parts[i].scale = 268435;  // one texture per unit
    const std::string file = "visuals/v" + std::to_string(i) + ".v3d";
    dir_.write(file, visual_file({parts[i]}));
    const std::string x = std::to_string(-2.7 + 1.8 * double(i % 4));
    lines.push_back(turned(placed(kit_line(kVisualType), x.c_str(), i < 4 ? "1" : "-0.6", "0"), "0", "34"));
    set_line_field(&lines.back(), 2, "./" + file);
  }
  for (const std::string& l : lights()) lines.push_back(l);
  project(lines);
  shoot("visual_modes", 2, 2, 2);
}

// A helicopter of the corpus, given an animation set that turns its root a
// quarter round over 20 ticks: two steps, two poses.
TEST_F(ScreenGolden, ModelAnimationSetAtTwoSteps) {
  VEXOR_NEEDS_CORPUS();
  std::ifstream in(corpus_path("x/heli.x"), std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(text.empty());
  text +=
      "\nAnimationSet turn {\n Animation {\n  { Root }\n  AnimationKey {\n   0;\n   2;\n"
      "   0;4;1.000000,0.000000,0.000000,0.000000;;,\n   20;4;0.707107,0.000000,0.707107,0.000000;;;\n  }\n }\n}\n";
  dir_.write("xvisuals/heli_turn.x", text);
  std::string model = placed(kit_line(kModelType), "0", "0", "25");
  set_line_field(&model, 2, "./xvisuals/heli_turn.x");
  std::vector<std::string> lines = {kit_line(kCameraType, kFullScreen), model};
  for (const std::string& l : lights()) lines.push_back(l);
  project(lines);
  const display::Surface early = shoot("x_model_step_2", 2, 12, 2);
  const display::Surface late = shoot("x_model_step_12", 2, 12, 12);
  EXPECT_GT(differing_pixels(early, late, 0, 0, 640, 480), 1000);
}

// A slab for a floor and cubes above it, seen from above and in front; a
// point light up and to the left besides the usual two.
class ShadowGolden : public ScreenGolden {
 protected:
  void SetUp() override {
    ScreenGolden::SetUp();
    std::vector<Triangle3ds> slab = cube_triangles();
    for (Triangle3ds& t : slab)
      for (int k = 0; k < 3; ++k) t[size_t(3 * k)] *= 8, t[size_t(3 * k + 1)] *= 0.2f, t[size_t(3 * k + 2)] *= 8;
    dir_.write("3dsfiles/slab.3ds", model_3ds(slab));
    dir_.write("3dsfiles/cube.3ds", model_3ds(cube_triangles()));
    PartSpec part;
    part.model = "./3dsfiles/slab.3ds";
    part.green = 200;
    part.blue = 160;
    dir_.write("visuals/slab.v3d", visual_file({part}));
    part.model = "./3dsfiles/cube.3ds";
    part.red = 220;
    part.green = 120;
    part.blue = 60;
    dir_.write("visuals/cube.v3d", visual_file({part}));
  }

  // Camera, floor (1), cubes (2 and 3), the point light (4), the two usual lights.
  std::vector<std::string> scene_lines() const {
    std::string floor = placed(kit_line(kVisualType), "0", "-1", "1");
    set_line_field(&floor, 2, "./visuals/slab.v3d");
    std::string near = turned(placed(kit_line(kVisualType), "-0.6", "0.2", "0.5"), "0", "30");
    set_line_field(&near, 2, "./visuals/cube.v3d");
    std::string far = placed(kit_line(kVisualType), "-0.3", "1.6", "0.4");
    set_line_field(&far, 2, "./visuals/cube.v3d");
    std::vector<std::string> lines = {turned(placed(kit_line(kCameraType, kFullScreen), "0", "3", "-5"), "25", "0"),
                                      floor, near, far, placed(kit_line(kLightType, "1/255-255-255/0"), "-1", "5", "-1")};
    for (const std::string& l : lights()) lines.push_back(l);
    return lines;
  }
};

// Both cubes cast onto the floor's top (y = -0.9) from the directional light.
TEST_F(ShadowGolden, PlanarShadowsOnTheFloor) {
  project(scene_lines(), {brain_lines({"var n", "n=n+1", "if n=1", "shadow_location_set(0,-460800,0)",
                                 "shadow_orientation_set(0,1023,0)",
                                 "shadow_add(element#2,element#5)", "shadow_add(element#3,element#5)", "endif"})});
  const display::Surface planar = shoot("planar_shadows", 2, 3, 3);
  project(scene_lines());
  const display::Surface none = shoot("volume_shadows_none", 2, 3, 3);
  EXPECT_GT(differing_pixels(planar, none, 0, 0, 640, 480), 300);
}

// The near cube's silhouette volume and the far cube's face volumes from
// the point light, each given to the floor as a shadow frame of its own,
// half-transparent black; one layer, or each frame on a layer of its own.
TEST_F(ShadowGolden, VolumeShadowsInOneLayerAndInMany) {
  auto volumes = [](const char* multi) {
    return brain_lines({"var n", "n=n+1", "if n=6", "h_part_set(0,-1,-1,-1,0)", "v_shadow_volume_add(element#2,1,element#4)",
                  "v_shadow_create(element#1)", "v_shadow_volume_reset()",
                  "v_shadow_volume_add(element#3,3,element#4)", "v_shadow_create(element#1)",
                  "v_shadow_set(0,0,0,0,500)", std::string("v_shadow_factor(1,") + multi + ")", "endif"});
  };
  project(scene_lines(), {volumes("0")});
  const display::Surface single = shoot("volume_shadows_single", 2, 4, 4);
  project(scene_lines(), {volumes("1")});
  const display::Surface layered = shoot("volume_shadows_multi", 2, 4, 4);
  project(scene_lines());
  const display::Surface none = shoot("volume_shadows_none", 2, 4, 4);
  EXPECT_GT(differing_pixels(single, none, 0, 0, 640, 480), 2000);
  // Where the two shadows overlap, one layer darkens once; layers of their
  // own darken twice. Nothing else changes.
  auto brightness = [](uint32_t p) { return (p & 0xFF) + ((p >> 8) & 0xFF) + ((p >> 16) & 0xFF); };
  int darker = 0, other = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      const uint32_t a = single.read(x, y), b = layered.read(x, y);
      if (a != b) (brightness(b) < brightness(a) ? darker : other)++;
    }
  EXPECT_GT(darker, 200);
  EXPECT_EQ(other, 0);
}

// The left box in a frame colour of its own, the right one lit by a blue
// point light of a quarter reach, the directional light turned orange and
// the hood tinted; the same scene without the brain for comparison.
TEST_F(ScreenGolden, ColourOverridesLightColourAndHoodTint) {
  std::vector<std::string> lines = {turned(kit_line(kCameraType, kFullScreen), "-10", "0"),
                                    placed(kit_line(kVisualType), "-1.2", "0", "4"),
                                    placed(kit_line(kVisualType), "1.2", "0", "4"),
                                    placed(kit_line(kLightType, "1/255-255-255/1023"), "2", "0", "2.5")};
  for (const std::string& l : lights()) lines.push_back(l);
  project(lines, {brain_lines({"visual_color_set(element#1,255,40,40)", "light_color_set(element#3,60,120,255)",
                         "light_intensity_set(element#3,256)", "light_color_set(element#4,255,150,40)",
                         "3dbg_color_set(80,120,255)"})});
  const display::Surface coloured = shoot("colour_and_light", 2, 2, 2);
  project(lines);
  const display::Surface plain = shoot("colour_and_light_none", 2, 2, 2);
  // Sky, the red box and the blue-lit box all change.
  EXPECT_GT(differing_pixels(coloured, plain, 0, 0, 640, 60), 1000);
  EXPECT_GT(differing_pixels(coloured, plain, 0, 100, 320, 380), 1000);
  EXPECT_GT(differing_pixels(coloured, plain, 320, 100, 640, 380), 1000);
  const uint32_t red_box = coloured.read(235, 285);
  EXPECT_GT((red_box >> 16) & 0xFF, 2 * (red_box & 0xFF)) << std::hex << red_box;
}

TEST_F(ScreenGolden, PrintedTextInTwoFontsAndColours) {
  project({kit_line(kCameraType, kFullScreen)},
          {brain_lines({"font_set(\"Arial\",24,400,0)", "font_set(\"Courier New\",18,700,1)", "color_set(255,255,0)",
                  "print(\"Arial in yellow\",0,20,20)", "color_set(0,255,255)", "print(\"Courier in cyan\",1,20,60)"})});
  shoot("printed_text", 2, 2, 2);
}

// The kit's default texture stretched over the screen; the only element, a
// sprite in the corner, shows it and is drawn over it.
TEST_F(ScreenGolden, FullScreenImage) {
  project({placed(kit_line(kSpriteType, "600/440/631/471/32x32"), "600", "440", "0")},
          {brain_lines({"bmp_show(\"images\\default_.bmp\")"})});
  shoot("bmp_show", 2, 2, 2);
}

}  // namespace
}  // namespace vexor::test
