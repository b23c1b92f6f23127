// The tools' model preview: which models it reads, where a top view lands in
// its rectangle, and when it only says that it skipped the model.
#include "present/model_preview.h"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "core/engine_state.h"
#include "present/display_geometry.h"
#include "visual_fixtures.h"
#include "world/loader_fixtures.h"

namespace vexor {
namespace {

constexpr uint32_t kGround = 0x102030;

std::span<const uint8_t> bytes(const std::string& s) { return {reinterpret_cast<const uint8_t*>(s.data()), s.size()}; }

// A square of side 1 lying flat around the origin, as two triangles.
std::vector<Triangle3ds> flat_square() {
  return {{-0.5f, 0, -0.5f, 0.5f, 0, -0.5f, 0.5f, 0, 0.5f}, {-0.5f, 0, -0.5f, 0.5f, 0, 0.5f, -0.5f, 0, 0.5f}};
}

// `count` triangles lying flat in a row along x.
std::vector<Triangle3ds> flat_strip(int count) {
  std::vector<Triangle3ds> out;
  for (int i = 0; i < count; ++i) out.push_back({float(i), 0, 0, float(i + 1), 0, 0, float(i), 0, 1});
  return out;
}

display::Surface blank() {
  display::Surface s(200, 120, display::PixelFormat::kXrgb8888);
  s.fill(kGround);
  return s;
}

int changed(const display::Surface& s, const display::Rect& r) {
  int n = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) n += s.read(x, y) != kGround;
  return n;
}

TEST(ModelPreview, TopViewFitsTheRectangleWithTheModelsZUp) {
  // Rectangle 10..109 x 10..59: the scale is the smaller fit, 49 pixels a
  // unit, so the square spans x 35..83 and y 11..59.
  const ModelPreview model = preview_of_3ds(bytes(test::model_3ds(flat_square())));
  ASSERT_FALSE(model.skipped);
  ASSERT_EQ(model.triangles.size(), 2u);
  EXPECT_EQ(model.triangles[0][0], -500);
  display::Surface s = blank();
  const display::Rect area{10, 10, 110, 60};
  draw_model_preview(s, area, model, false);
  const uint32_t line = ui_index_xrgb(255);
  for (auto [x, y] : {std::pair{35, 30}, {83, 30}, {60, 11}, {60, 59}, {35, 11}, {83, 59}})
    EXPECT_EQ(s.read(x, y), line) << x << "," << y;
  for (auto [x, y] : {std::pair{34, 30}, {84, 30}, {60, 10}, {40, 20}, {75, 52}})
    EXPECT_EQ(s.read(x, y), kGround) << x << "," << y;
  // Nothing outside the rectangle.
  EXPECT_EQ(changed(s, {0, 0, 200, 120}), changed(s, area));
}

TEST(ModelPreview, LongFaceListsAreSkippedWithACaption) {
  struct Row {
    const char* what;
    int faces;
    bool visual;
    int width;
    bool skipped, caption;
  } rows[] = {
      {"749 faces are drawn", 749, false, 120, false, false},
      {"750 faces are skipped", 750, false, 60, true, true},
      {"a skipped visual in 100 pixels says nothing", 750, true, 100, true, false},
      {"a skipped visual in 101 pixels says so", 750, true, 101, true, true},
  };
  for (const Row& r : rows) {
    const ModelPreview model = preview_of_3ds(bytes(test::model_3ds(flat_strip(r.faces))));
    EXPECT_EQ(model.skipped, r.skipped) << r.what;
    EXPECT_EQ(model.triangles.empty(), r.skipped) << r.what;
    display::Surface s = blank();
    const display::Rect area{0, 0, r.width, 40};
    draw_model_preview(s, area, model, r.visual);
    EXPECT_EQ(changed(s, area) > 0, r.skipped ? r.caption : true) << r.what;
  }
}

TEST(ModelPreview, FlatOrUnreadableModelsDrawNothing) {
  // A wall standing in the x-y plane has no depth in the top view.
  const std::vector<Triangle3ds> wall = {{0, 0, 1, 1, 0, 1, 1, 1, 1}};
  for (const ModelPreview& model :
       {preview_of_3ds(bytes(test::model_3ds(wall))), preview_of_3ds(bytes(std::string("not a model")))}) {
    EXPECT_FALSE(model.skipped);
    display::Surface s = blank();
    draw_model_preview(s, {0, 0, 200, 120}, model, false);
    EXPECT_EQ(changed(s, {0, 0, 200, 120}), 0);
  }
}

TEST(ModelPreview, AVisualShowsTheModelsOfAllItsParts) {
  test::TempFolder dir;
  EngineState& e = engine();
  e.working_folder = dir.path();
  e.stand_alone = false;
  dir.write("square.3ds", test::model_3ds(flat_square()));
  dir.write("strip.3ds", test::model_3ds(flat_strip(3)));
  test::PartSpec first, second;
  first.model = "./square.3ds";
  second.frame = 2;
  second.model = "./strip.3ds";
  dir.write("two.v3d", test::visual_file({first, second}));
  EXPECT_EQ(preview_of_file(dir.file("two.v3d")).triangles.size(), 5u);
  EXPECT_EQ(preview_of_file(dir.file("square.3ds")).triangles.size(), 2u);
  EXPECT_TRUE(preview_of_file(dir.file("missing.3ds")).triangles.empty());
}

}  // namespace
}  // namespace vexor
