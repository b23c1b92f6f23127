#include "world/ground_map.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/arena.h"
#include "world/element_types.h"
#include "world/loader_fixtures.h"
#include "world/project_loader.h"

namespace vexor {
namespace {

std::string chunk(uint16_t id, const std::string& content) {
  std::string out(6, '\0');
  uint32_t length = static_cast<uint32_t>(content.size() + 6);
  std::memcpy(out.data(), &id, 2);
  std::memcpy(out.data() + 2, &length, 4);
  return out + content;
}

template <typename T>
std::string raw(T v) {
  return test::bytes_of(&v, sizeof v);
}

// A one-mesh 3D Studio file of the triangle (0,0,0) (1,0,0) (0,1,0), z up,
// so that it lies flat on the engine's x-z plane.
std::string ground_model(float size) {
  std::string vertices = raw<uint16_t>(3);
  const float corners[9] = {0, 0, 0, size, 0, 0, 0, size, 0};
  for (float c : corners) vertices += raw(c);
  std::string faces = raw<uint16_t>(1) + raw<uint16_t>(0) + raw<uint16_t>(1) + raw<uint16_t>(2) + raw<uint16_t>(0);
  std::string mesh = chunk(0x4100, chunk(0x4110, vertices) + chunk(0x4120, faces));
  std::string file = chunk(0x4D4D, chunk(0x3D3D, chunk(0x4000, std::string("g") + '\0' + mesh)));
  file.resize((file.size() + 3) / 4 * 4, '\0');  // whole words, so a caller's tail stays outside them
  return file;
}

TEST(GroundMap, ChecksumCountsWholeWordsOnly) {
  const std::vector<uint8_t> bytes = {1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 2, 0, 0, 0, 9, 9};
  EXPECT_EQ(word_checksum(bytes), 2u);  // wraps; the tail 9, 9 is left out
  EXPECT_EQ(word_checksum(std::span<const uint8_t>(bytes.data(), 3)), 0u);
}

TEST(GroundMap, FacesTouchingACell) {
  // The cell is [0, 30] x [0, 30] in x and z.
  struct Row {
    const char* what;
    GroundFace face;  // x, y, z of three corners
    bool touches;
  };
  const Row rows[] = {
      {"covers the whole cell", {-100, 0, -100, 300, 0, -100, -100, 0, 300}, true},
      {"corner inside", {10, 0, 10, 90, 0, 50, 50, 0, 90}, true},
      {"corner on the border", {30, 0, 30, 90, 0, 50, 50, 0, 90}, true},
      {"edge crosses only", {-10, 5, 15, 15, 5, -10, -20, 5, -20}, true},
      {"entirely to the left", {-50, 0, 0, -1, 0, 10, -40, 0, 60}, false},
      {"zero area", {0, 0, 0, 10, 5, 10, 20, 9, 20}, false},
      {"contains the probe beyond the low corner", {-61, 0, 60, 60, 0, -61, -61, 0, -61}, true},
      {"near the corner but holding no probe", {-85, 0, 60, 60, 0, -85, -85, 0, -85}, false},
  };
  for (const Row& r : rows) EXPECT_EQ(face_touches_cell(r.face, 0, 30, 0, 30), r.touches) << r.what;
}

TEST(GroundMap, GridListsTheFacesOfEachCell) {
  const GroundFace face = {0, 0, 0, 1000, 0, 0, 0, 0, 1000};
  std::vector<uint8_t> file = build_ground_map({face}, 77);
  auto at = [&file](size_t byte) {
    int32_t v;
    std::memcpy(&v, file.data() + byte, 4);
    return v;
  };
  EXPECT_EQ(at(0), kind::kBoundary);
  EXPECT_EQ(at(8) - at(4), 36);
  EXPECT_EQ(at(12), 2000);  // grid width 2B
  EXPECT_EQ(at(16), 77);
  auto cell = [&](int j, int k) { return at(64 + 36 + 4 * size_t((j + 64) * 128 + (k + 64))); };
  EXPECT_EQ(cell(-64, -64), 0);
  EXPECT_EQ(cell(63, 63), 0);  // beyond the hypotenuse
  EXPECT_EQ(cell(-2, 5), 0);   // below z = 0
  for (auto [j, k] : {std::pair{0, 0}, {-1, -1}, {10, 20}, {63, 0}}) {
    int32_t offset = cell(j, k);
    ASSERT_GT(offset, 0) << j << "," << k;
    EXPECT_EQ(at(64 + size_t(offset)), 1);
    EXPECT_EQ(at(64 + size_t(offset) + 4), 0);  // the first face
  }
}

class GroundMapLoadTest : public ::testing::Test {
 protected:
  void load() {
    std::string line = test::element_line(12, dir.file("g.m3d"));
    test::use_project(dir, {line});
    load_project_objects();
  }
  test::TempFolder dir;
};

TEST_F(GroundMapLoadTest, RebuiltOnlyWhenTheModelChanges) {
  std::string model = ground_model(1.0f) + "ab";  // a tail outside the whole words
  dir.write("g.3ds", model);
  load();
  const LoaderState& st = loader_state();
  ASSERT_EQ(st.shown.size(), 2u);
  EXPECT_EQ(st.shown[0], "Initializing boundary elementg|This is a once-and-for-all operation, please wait...");
  EXPECT_EQ(st.shown[1], "Loading data, please wait...");
  ASSERT_EQ(st.ground_element, 0);
  const ObjectRecord& o = arena().objects[0];
  EXPECT_EQ(o.kind_tag, kind::kBoundary);
  EXPECT_EQ(o.ints()[2] - o.ints()[1], 36);  // the grid follows the triangle block
  EXPECT_EQ(arena_pointer<int32_t>(o.ints()[1])[3], 1000);  // second corner x
  EXPECT_EQ(o.ints()[3], 2000);

  load();
  EXPECT_TRUE(loader_state().shown.empty());
  dir.write("g.3ds", ground_model(1.0f) + "zz");  // only the tail differs
  load();
  EXPECT_TRUE(loader_state().shown.empty());
  dir.write("g.3ds", ground_model(2.0f) + "ab");
  load();
  EXPECT_EQ(loader_state().shown.size(), 2u);
  EXPECT_EQ(arena_pointer<int32_t>(arena().objects[0].ints()[1])[3], 2000);
}

TEST_F(GroundMapLoadTest, BrokenMapFallsBackToTheDefault) {
  std::vector<uint8_t> good = build_ground_map({GroundFace{0, 0, 0, 1000, 0, 0, 0, 0, 1000}}, 1);
  std::vector<uint8_t> bad = good;
  int32_t huge = 0x7FFFFF00;
  std::memcpy(bad.data() + 8, &huge, 4);  // triangle block past the file
  dir.write("g.m3d", test::bytes_of(bad.data(), bad.size()));
  load();
  EXPECT_EQ(loader_state().ground_element, -1);
  EXPECT_EQ(arena().objects[0].kind_tag, 0);

  // A face list pointing outside the triangle block is refused as well.
  bad = good;
  int32_t first_list;
  std::memcpy(&first_list, bad.data() + 64 + 36 + 4 * (64 * 128 + 64), 4);
  int32_t wild = 720;
  std::memcpy(bad.data() + 64 + first_list + 4, &wild, 4);
  dir.write("g.m3d", test::bytes_of(bad.data(), bad.size()));
  dir.write("grndmaps/default_.m3d", test::bytes_of(good.data(), good.size()));
  load();
  EXPECT_EQ(loader_state().ground_element, 0);
  EXPECT_EQ(arena().objects[0].ints()[3], 2000);
}

}  // namespace
}  // namespace vexor
