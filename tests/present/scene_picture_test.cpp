// Whole pictures of small projects, drawn by the render step into the
// display and compared with tests/present/golden/<name>.png; beside each
// picture, the property it shows is checked on its pixels too.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "core/arena.h"
#include "core/engine_state.h"
#include "platform/formats/palette.h"
#include "platform/formats/pcx.h"
#include "platform/rm/viewport.h"
#include "present/render_builtins.h"
#include "present/scene.h"
#include "present/scene_rig.h"
#include "world/line_fields.h"
#include "world/loader_fixtures.h"
#include "world/project.h"
#include "support/golden.h"

namespace vexor::test {
namespace {

constexpr const char* kFullScreen = "0/0/639/479/0/20&40/8";

std::string placed(std::string line, const char* x, const char* y, const char* z) {
  set_line_field(&line, 5, x);
  set_line_field(&line, 6, y);
  set_line_field(&line, 7, z);
  return line;
}

std::string turned(std::string line, const char* rx, const char* ry) {
  set_line_field(&line, 11, rx);
  set_line_field(&line, 12, ry);
  return line;
}

std::string scaled(std::string line, const char* s) {
  for (int f = 42; f <= 44; ++f) set_line_field(&line, f, s);
  return line;
}

std::string off(std::string line) {
  set_line_field(&line, 33, "0");
  return line;
}

// A light from above and in front, and some ambient light.
std::vector<std::string> lights(const SceneRig& rig) {
  return {turned(rig.line(kLightType, "3/255-255-255/0"), "45", "20"), rig.line(kLightType, "0/60-60-60/0")};
}

// What a 32-bit display shows for a UI palette index: its 5-6-5 value with
// each channel shifted back up.
uint32_t ui_colour(uint8_t index) {
  const uint16_t v = device_pixel16(ui_palette()[index], {});
  return ((v >> 11) & 31) << 19 | ((v >> 5) & 63) << 10 | (v & 31) << 3;
}

uint32_t average(uint32_t a, uint32_t b) { return ((a & 0xFEFEFE) >> 1) + ((b & 0xFEFEFE) >> 1); }

constexpr uint8_t kNightBlue = 2 + 2;            // the kit background
constexpr uint8_t kSpriteGreen = 2 + 36 + 30 + 1;  // the kit sprite's disc

// Checks that the counter glyphs `glyphs` (0-9 digits, 10 plus, 11 minus, 12
// point) stand from (x, y) on, as the kit's counter sheet draws them: its
// ink where the sheet has ink, `ground` elsewhere.
void expect_counter(const SceneRig& rig, int x, int y, const std::vector<int>& glyphs, uint32_t ground) {
  PcxImage sheet;
  pcx_load(rig.path("counters/default_.pcx"), sheet, PcxPaletteMode::kRawPalette);
  ASSERT_EQ(sheet.status, PcxStatus::kOk);
  constexpr int kCell = 6;  // glyph width; each is followed by one separator column
  for (size_t n = 0; n < glyphs.size(); ++n) {
    for (int row = 0; row < sheet.height; ++row)
      for (int col = 0; col < kCell; ++col) {
        const uint8_t ink = sheet.data[size_t(row) * sheet.width + glyphs[n] * (kCell + 1) + col];
        const uint32_t want = ink ? ui_colour(ink) : ground;
        ASSERT_EQ(rig.picture().read(x + int(n) * kCell + col, y + row), want)
            << "glyph " << n << " at column " << col << ", row " << row;
      }
  }
}

display::Surface copy_of(const display::Surface& s) {
  display::Surface out(s.width(), s.height(), s.format());
  for (int y = 0; y < s.height(); ++y)
    for (int x = 0; x < s.width(); ++x) out.write(x, y, s.read(x, y));
  return out;
}

TEST(ScenePicture, WithoutACameraOnOnlyTheTwoDimensionalLayersShow) {
  SceneRig rig;
  constexpr uint8_t kOchre = 2 + 36 * 5 + 6 * 3;
  rig.dir.write("bckgrnds/ochre.pcx", pcx_filled(2, 2, kOchre));
  std::string panel = rig.line(kBackgroundType, "40/300/279/459/2x2");
  set_line_field(&panel, 2, rig.path("bckgrnds/ochre.pcx"));
  std::string minus = placed(rig.line(kCounterType, "10000/10/1"), "20", "20", "0");
  set_line_field(&minus, 29, "-1234");
  std::string plus = placed(rig.line(kCounterType, "100/0/1"), "20", "40", "0");
  set_line_field(&plus, 29, "5678");
  std::string bare = placed(rig.line(kCounterType, "1000/0/0"), "20", "60", "0");
  set_line_field(&bare, 29, "-907");
  rig.load({off(rig.line(kCameraType, kFullScreen)), rig.line(kBackgroundType, "0/0/639/479/16x16"), panel, minus,
            plus, bare, placed(rig.line(kSpriteType, "300/200/315/231/32x32"), "300", "200", "0"),
            placed(rig.line(kSpriteType, "340/300/379/315/32x32"), "340", "290", "0")});
  rig.element(6).flags |= flag::kTranslucent;
  rig.stand_in_geometry();
  rig.render();
  rig.expect_golden("layers_without_camera");

  const uint32_t blue = ui_colour(kNightBlue), green = ui_colour(kSpriteGreen);
  EXPECT_EQ(rig.picture().read(100, 100), blue);
  // Rectangles are filled with their right and bottom edges.
  EXPECT_EQ(rig.picture().read(279, 459), ui_colour(kOchre));
  EXPECT_EQ(rig.picture().read(280, 459), blue);
  // Sign, digits from the divisor down, the point after the divisor-10 digit;
  // the magnitude of a negative value; the lowest digit of a value too wide.
  expect_counter(rig, 20, 20, {11, 0, 1, 2, 3, 12, 4}, blue);
  expect_counter(rig, 20, 40, {10, 6, 7, 8}, blue);
  expect_counter(rig, 20, 60, {0, 9, 0, 7}, blue);
  // The translucent sprite halves its colour with the ground, inside its
  // rectangle only.
  EXPECT_EQ(rig.picture().read(310, 216), average(green, blue));
  EXPECT_EQ(rig.picture().read(320, 216), blue);
  // The opaque one is cut at its rectangle's top.
  EXPECT_EQ(rig.picture().read(356, 299), blue);
  EXPECT_EQ(rig.picture().read(356, 300), green);
}

TEST(ScenePicture, TheSelectedSpriteBlinks) {
  SceneRig rig;
  rig.load({rig.line(kBackgroundType, "0/0/639/479/16x16"), placed(rig.line(kSpriteType), "100", "100", "0"),
            placed(rig.line(kSpriteType), "200", "100", "0")});
  scene().modes.selected_sprite = 1;
  const uint32_t green = ui_colour(kSpriteGreen), blue = ui_colour(kNightBlue);
  for (int frame = 0; frame < 4; ++frame) {
    SCOPED_TRACE(frame);
    rig.render();
    EXPECT_EQ(rig.picture().read(116, 116), frame % 2 == 0 ? green : blue);
    EXPECT_EQ(rig.picture().read(216, 116), green);
  }
}

TEST(ScenePicture, HoodAroundTheCamera) {
  SceneRig rig;
  std::vector<std::string> lines = {turned(rig.line(kCameraType, kFullScreen), "-10", "30"),
                                    placed(rig.line(kVisualType), "1", "0", "4")};
  for (const std::string& l : lights(rig)) lines.push_back(l);
  rig.load(lines);
  rig.stand_in_geometry();
  rig.render();
  rig.expect_golden("hood");
  // Sky above, fields below, wherever the camera turns.
  for (int32_t turn : {0, 46080, 92160, 138240}) {
    SCOPED_TRACE(turn);
    rig.element(0).rotation_y = turn;
    rig.render();
    const uint32_t sky = rig.picture().read(320, 5), ground = rig.picture().read(320, 475);
    EXPECT_GT(sky & 0xFF, (sky >> 16) & 0xFF) << std::hex << sky;
    EXPECT_GT((ground >> 8) & 0xFF, ground & 0xFF) << std::hex << ground;
  }
  // Without the hood mode nothing is drawn behind the box.
  builtin_background3d_set(0, 0, 0, 0, 0, 0);
  engine().display->back().fill(0);
  rig.render();
  EXPECT_EQ(rig.picture().read(320, 5), 0u);
}

TEST(ScenePicture, FogFadesFarObjectsIntoTheFogColour) {
  SceneRig rig;
  std::vector<std::string> lines = {rig.line(kCameraType, kFullScreen)};
  const char* z[] = {"3", "7", "11", "15"};
  const char* x[] = {"-1.5", "-0.5", "0.5", "1.5"};
  for (int i = 0; i < 4; ++i) lines.push_back(placed(rig.line(kVisualType), x[i], "0", z[i]));
  for (const std::string& l : lights(rig)) lines.push_back(l);
  rig.load(lines, [] {
    project().scene.fog_start = 2 * 512;
    project().scene.fog_end = 18 * 512;
    project().scene.fog_colour = 0xFF8898A8;
  });
  // The camera's rectangle is filled with the background colour, which is
  // also the fog colour.
  builtin_background3d_set(2, 0, 0, 0, 0, 0);
  rig.stand_in_geometry();
  rig.render();
  const display::Surface clear = copy_of(rig.picture());
  builtin_fogeffect_set(1, 0, 0, 0, 0, 0);
  rig.render();
  rig.expect_golden("fog");
  // Front faces of the nearest and the farthest box, where the camera sees them.
  const rm::Viewport& vp = *scene().objects[0].viewport;
  auto pixel_at = [&](rm::Vec3 p) {
    const rm::Vec4 s = vp.transform(p);
    return std::pair<int, int>{int(s.x / s.w), int(s.y / s.w)};
  };
  auto distance_to_fog = [](uint32_t c) {
    return std::abs(int((c >> 16) & 0xFF) - 0x88) + std::abs(int((c >> 8) & 0xFF) - 0x98) +
           std::abs(int(c & 0xFF) - 0xA8);
  };
  const auto [fx, fy] = pixel_at({1.5f, 0, 14.5f});
  const auto [nx, ny] = pixel_at({-1.5f, 0, 2.5f});
  const uint32_t far_fogged = rig.picture().read(fx, fy), far_clear = clear.read(fx, fy);
  const uint32_t near_fogged = rig.picture().read(nx, ny), near_clear = clear.read(nx, ny);
  EXPECT_LT(distance_to_fog(far_fogged), distance_to_fog(far_clear) / 3) << std::hex << far_fogged;
  EXPECT_GT(distance_to_fog(near_fogged), distance_to_fog(near_clear) / 2) << std::hex << near_fogged;
}

// Camera 0 (top left) looks at a flat shape; camera 1 (bottom right, drawn
// later) at a box elsewhere. Their viewports overlap at the flat's corner.
void two_cameras(SceneRig& rig, int flats_priority) {
  std::vector<std::string> lines = {rig.line(kCameraType, "0/0/399/299/0/20&40/8"),
                                    placed(rig.line(kCameraType, "200/150/599/449/0/20&40/8"), "10", "0", "0"),
                                    scaled(placed(rig.line(kFlatType), "0", "0", "3"), "2"),
                                    placed(rig.line(kVisualType), "10", "0", "2.5")};
  for (const std::string& l : lights(rig)) lines.push_back(l);
  rig.load(lines);
  builtin_flats_priority_set(flats_priority, 0, 0, 0, 0, 0);
  rig.stand_in_geometry();
  rig.render();
}

TEST(ScenePicture, FlatsPriorityPutsTheFirstCamerasFlatsOverTheSecondCamera) {
  display::Surface a(1, 1, display::PixelFormat::kXrgb8888);
  {
    SceneRig first;
    two_cameras(first, 0);
    first.expect_golden("flats_priority_0");
    a = copy_of(first.picture());
  }
  SceneRig second;
  two_cameras(second, 1);
  second.expect_golden("flats_priority_1");
  // Outside the overlap the two pictures agree; inside it the flat's corner
  // shows only with priority 1.
  EXPECT_EQ(differing_pixels(a, second.picture(), 0, 0, 640, 150), 0);
  EXPECT_EQ(differing_pixels(a, second.picture(), 0, 150, 200, 480), 0);
  EXPECT_GT(differing_pixels(a, second.picture(), 200, 150, 400, 300), 400);
}

TEST(ScenePicture, FrameImageIsDrawnInDisplayModeOneWhileRedrawsRemain) {
  SceneRig rig(1);
  std::string counter = placed(rig.line(kCounterType, "1000/0/0"), "600", "460", "0");
  set_line_field(&counter, 29, "42");
  rig.load({rig.line(kFrameType), rig.line(kCameraType, "80/60/559/419/0/20&40/8"), counter});
  rig.element(0).area[0] = 2;
  rig.render();
  rig.expect_golden("frame_image");
  // The kit frame's grey border, as the 16-bit surface holds it.
  const uint32_t grey = display::unpack_565(device_pixel16(ui_palette()[2 + 36 * 3 + 6 * 3 + 3], {}));
  EXPECT_EQ(rig.picture().read(3, 3), grey);
  EXPECT_EQ(rig.picture().read(20, 20), 0u);
  rig.render();
  EXPECT_EQ(rig.element(0).area[0], 0);
  // Redraws used up: the back buffer keeps what it had.
  engine().display->back().fill(0x00FF00);
  rig.render();
  EXPECT_EQ(rig.picture().read(3, 3), 0x00FF00u);

  // In the 32-bit mode of the same size the frame is not drawn at all.
  SceneRig wide(2);
  wide.load({wide.line(kFrameType)});
  wide.element(0).area[0] = 2;
  wide.render();
  EXPECT_EQ(wide.picture().read(3, 3), 0u);
  EXPECT_EQ(wide.element(0).area[0], 2);
}

TEST(ScenePicture, ViewportsAndRectanglesScaleToTheLargestMode) {
  SceneRig rig(32);
  std::vector<std::string> lines = {rig.line(kBackgroundType, "0/0/639/479/16x16"),
                                    rig.line(kCameraType, "320/240/639/479/0/20&40/8"),
                                    placed(rig.line(kVisualType), "0", "0", "3")};
  for (const std::string& l : lights(rig)) lines.push_back(l);
  rig.load(lines, [] { project().scene.fog_colour = 0xFF402010; });
  builtin_background3d_set(2, 0, 0, 0, 0, 0);
  rig.stand_in_geometry();
  rig.render();
  rig.expect_golden("scaled_1024x768");
  // The camera's rectangle, 320..639 by 240..479 on the small screen, fills
  // 512..1023 by 384..767 here with the background colour.
  EXPECT_EQ(rig.picture().read(512, 384), 0x402010u);
  EXPECT_EQ(rig.picture().read(1023, 767), 0x402010u);
  EXPECT_NE(rig.picture().read(511, 383), 0x402010u);
  // The box sits at the centre of the scaled viewport.
  EXPECT_NE(rig.picture().read(768, 576), 0x402010u);
}

}  // namespace
}  // namespace vexor::test
