// Visuals of a loaded project drawn by the software rasterizer and compared
// pixel for pixel with tests/present/golden. With VEXOR_UPDATE_GOLDEN=1 in
// the environment the image is written instead.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/display/display.h"
#include "platform/display/surface.h"
#include "platform/rm/light.h"
#include "platform/rm/viewport.h"
#include "present/scene.h"
#include "present/visual_build.h"
#include "visual_fixtures.h"
#include "world/loader_fixtures.h"
#include "world/project_loader.h"

namespace vexor {
namespace {

constexpr int kWidth = 192, kHeight = 96;
constexpr int kVisual = 11;

void expect_golden(const display::Surface& surface, const std::string& name) {
  const std::string path = std::string(VEXOR_SOURCE_DIR) + "/tests/present/golden/" + name + ".png";
  std::string error;
  const char* update = std::getenv("VEXOR_UPDATE_GOLDEN");
  if (update && std::string(update) == "1") {
    ASSERT_TRUE(display::save_png(surface, path, &error)) << error;
    return;
  }
  const auto golden = display::load_png(path, &error);
  ASSERT_TRUE(golden) << error << " (run with VEXOR_UPDATE_GOLDEN=1 to create it)";
  ASSERT_EQ(golden->width(), surface.width());
  ASSERT_EQ(golden->height(), surface.height());
  int wrong = 0;
  for (int y = 0; y < surface.height(); ++y)
    for (int x = 0; x < surface.width(); ++x) wrong += golden->read(x, y) != surface.read(x, y);
  EXPECT_EQ(wrong, 0) << name;
}

// Two rows of four unit cubes, one visual element each: colour only, six
// views, a flat projection from the front, cylinder, sphere and chrome
// wraps, faces flipped (the inside shows), and a cube morphed half way to a
// wedge. Textures span one unit.
TEST(VisualRender, EachTextureModeFlipAndMorph) {
  test::TempFolder dir;
  test::copy_kit(dir);
  // A wedge: the cube's top pushed down to its bottom on the +x side.
  std::vector<Triangle3ds> cube = test::cube_triangles();
  std::vector<Triangle3ds> wedge = cube;
  for (Triangle3ds& t : wedge)
    for (int k = 0; k < 3; ++k)
      if (t[size_t(3 * k)] > 0) t[size_t(3 * k + 1)] = -0.5f;
  dir.write("cube.3ds", test::model_3ds(cube));
  dir.write("wedge.3ds", test::model_3ds(wedge));

  std::vector<std::string> lines;
  auto add = [&](test::PartSpec p) {
    p.model = "./cube.3ds";
    p.scale = 268435;  // one texture per unit
    const std::string name = "v" + std::to_string(lines.size()) + ".v3d";
    dir.write(name, test::visual_file({p}));
    lines.push_back(test::element_line(kVisual, dir.file(name)));
  };
  test::PartSpec colour;
  colour.green = 96;
  colour.blue = 32;
  add(colour);
  for (int mode = 1; mode <= 5; ++mode) {
    test::PartSpec p;
    p.mode = mode;
    add(p);
  }
  test::PartSpec flipped;
  flipped.mode = 1;
  flipped.flip = 1;
  add(flipped);
  test::PartSpec morphed;
  morphed.red = 64;
  morphed.green = 160;
  morphed.target = "./wedge.3ds";
  morphed.morph = 50;
  add(morphed);

  test::use_project(dir, lines);
  load_project_objects();
  scene_setup();
  build_visual_objects();
  Scene& s = scene();

  display::Surface surface{kWidth, kHeight, display::PixelFormat::kXrgb8888};
  raster::DepthBuffer depth{kWidth, kHeight};
  raster::Rasterizer rasterizer;
  rasterizer.set_target({&surface, &depth});
  rm::RenderDevice device;
  device.rasterizer = &rasterizer;
  rm::FramePtr camera = rm::Frame::create(s.main_scene);
  camera->set_position(nullptr, {0, 2.5f, -6});
  camera->set_orientation(nullptr, {0, -2.5f, 6}, {0, 1, 0});
  rm::FramePtr lights = rm::Frame::create(s.main_scene);
  lights->set_orientation(nullptr, {0.4f, -1, 0.7f}, {0, 1, 0});
  lights->add_light(rm::make_light(rm::LightKind::kDirectional, {0.8f, 0.8f, 0.8f, 1}));
  lights->add_light(rm::make_light(rm::LightKind::kAmbient, {0.3f, 0.3f, 0.3f, 1}));
  for (size_t i = 0; i < lines.size(); ++i) {
    const rm::FramePtr& f = s.objects[size_t(loader_state().first_object[i])].frame;
    ASSERT_NE(f, nullptr);
    f->set_position(nullptr, {-2.7f + 1.8f * float(i % 4), i < 4 ? 1.0f : -0.6f, 0});
    f->set_quaternion(nullptr, rm::quat_from_rotation({0, 1, 0}, 0.6f));
  }
  rm::Viewport viewport{camera, 0, 0, kWidth, kHeight};
  viewport.set_front(1);
  viewport.set_back(50);
  viewport.set_field(0.45f);
  surface.fill(0x203040);
  viewport.clear_depth(device);
  viewport.render(*s.main_scene, device);
  viewport.render(*s.overlay_scene, device);
  expect_golden(surface, "visual_modes");

  scene_teardown();
  release_visual_objects();
}

}  // namespace
}  // namespace vexor
