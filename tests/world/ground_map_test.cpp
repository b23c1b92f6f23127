#include "world/ground_map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/fs/byte_order.h"
#include "platform/fs/fs.h"
#include "core/arena.h"
#include "core/engine_state.h"
#include "support/ground_faces.h"
#include "support/temp_folder.h"
#include "world/element_types.h"
#include "world/loader_fixtures.h"
#include "world/project_loader.h"
#include "world/world_texts.h"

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
// so that it lies flat on the engine's x-z plane; `copies` faces of it, and
// `first_y` as the first corner's height (in the file's z).
std::string ground_model(float size, int copies = 1, float first_y = 0) {
  std::string vertices = raw<uint16_t>(3);
  const float corners[9] = {0, 0, first_y, size, 0, 0, 0, size, 0};
  for (float c : corners) vertices += raw(c);
  std::string faces = raw<uint16_t>(static_cast<uint16_t>(copies));
  for (int i = 0; i < copies; ++i) faces += raw<uint16_t>(0) + raw<uint16_t>(1) + raw<uint16_t>(2) + raw<uint16_t>(0);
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

// The grid as first defined: every face tried on every cell, in the file's
// layout. The builder may skip cells, never change the result.
std::vector<uint8_t> reference_map(const std::vector<GroundFace>& faces, uint32_t checksum) {
  int64_t b = 0;
  for (const GroundFace& f : faces)
    for (int i = 0; i < 3; ++i) b = std::max({b, std::abs(int64_t{f[3 * i]}), std::abs(int64_t{f[3 * i + 2]})});
  const size_t grid = 16 + 9 * faces.size();
  std::vector<int32_t> ints(grid + 128 * 128, 0);
  ints[0] = kind::kBoundary;
  ints[2] = static_cast<int32_t>(36 * faces.size());
  ints[3] = static_cast<int32_t>(2 * b);
  ints[4] = static_cast<int32_t>(checksum);
  for (size_t i = 0; i < faces.size(); ++i) std::copy(faces[i].begin(), faces[i].end(), ints.begin() + 16 + 9 * i);
  for (int64_t j = -64; j < 64; ++j) {
    for (int64_t k = -64; k < 64; ++k) {
      std::vector<int32_t> list;
      for (size_t i = 0; i < faces.size(); ++i)
        if (face_touches_cell(faces[i], (k * b) >> 6, ((k + 1) * b) >> 6, (j * b) >> 6, ((j + 1) * b) >> 6))
          list.push_back(static_cast<int32_t>(36 * i));
      if (list.empty()) continue;
      ints[grid + size_t((j + 64) * 128 + k + 64)] = static_cast<int32_t>(4 * (ints.size() - 16));
      ints.push_back(static_cast<int32_t>(list.size()));
      ints.insert(ints.end(), list.begin(), list.end());
    }
  }
  std::vector<uint8_t> out(4 * ints.size());
  std::memcpy(out.data(), ints.data(), out.size());
  return out;
}

TEST(GroundMap, EveryCellListsExactlyTheFacesThatTouchIt) {
  uint32_t seed = 5;
  auto next = [&seed](int32_t range) {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<int32_t>((seed >> 8) % uint32_t(2 * range + 1)) - range;
  };
  auto random_faces = [&](int count, int32_t range) {
    std::vector<GroundFace> faces;
    for (int i = 0; i < count; ++i) faces.push_back({next(range), next(99), next(range), next(range), next(99),
                                                     next(range), next(range), next(99), next(range)});
    return faces;
  };
  std::vector<GroundFace> terrain;
  for (int32_t x = -6400; x < 6400; x += 1600)
    for (int32_t z = -6400; z < 6400; z += 1600)
      terrain = test::join_faces(terrain, {{x, x % 7, z, x, z % 5, z + 1600, x + 1600, 3, z},
                                           {x + 1600, 1, z + 1600, x + 1600, 2, z, x, 4, z + 1600}});
  std::vector<GroundFace> slivers;
  for (int32_t s = -5000; s <= 5000; s += 2500)
    slivers.push_back({-9000, 0, -9000 + s, 9000, 0, 9000 + s, 9000, 0, 9010 + s});
  const struct {
    const char* what;
    std::vector<GroundFace> faces;
  } rows[] = {
      {"a terrain of squares on the cell borders", terrain},
      {"slivers across the grid", slivers},
      {"random faces", random_faces(150, 5000)},
      {"random faces over less than a unit per cell", random_faces(60, 40)},
      {"one face over all and small ones", test::join_faces({{-50000, 0, -50000, 50000, 0, -50000, 0, 0, 50000}},
                                                           random_faces(20, 3000))},
      {"faces of no area", {{0, 0, 0, 100, 0, 100, 200, 0, 200}, {5, 0, 5, 5, 0, 5, 5, 0, 5}}},
      {"no faces", {}},
  };
  for (const auto& r : rows) EXPECT_EQ(build_ground_map(r.faces, 9), reference_map(r.faces, 9)) << r.what;
}

// The racing example's circuit, through the whole preparation from its model
// file: the map written is the one every face tried on every cell gives.
TEST(GroundMap, TheRacingCircuitMapsAsEveryFaceOnEveryCell) {
  test::TempFolder dir;
  auto model = fs::read_bytes(std::string(VEXOR_SOURCE_DIR) + "/examples/racing/circuit.3ds");
  ASSERT_TRUE(model.has_value());
  dir.write("circuit.3ds", std::string(model->begin(), model->end()));
  ASSERT_TRUE(prepare_ground_map(dir.file("circuit.m3d"), false, nullptr));
  auto map = fs::read_bytes(dir.file("circuit.m3d"), kGroundMapMaxBytes);
  ASSERT_TRUE(map.has_value());
  ASSERT_GE(map->size(), 64u);
  std::vector<GroundFace> faces(static_cast<size_t>(load_le_int32(map->data() + 8)) / 36);
  ASSERT_GT(faces.size(), 100u);
  std::memcpy(faces.data(), map->data() + 64, faces.size() * 36);
  EXPECT_EQ(*map, reference_map(faces, word_checksum(*model)));
}

// Squares whose two faces cover the whole grid each put two faces in every
// list; a map that could never fit in the aspect heap is not built at all.
TEST(GroundMap, AMapLargerThanTheAspectHeapIsNotBuilt) {
  auto squares = [](size_t n) {
    std::vector<GroundFace> faces;
    for (size_t i = 0; i < n; ++i) faces = test::join_faces(faces, test::level_square(1000, 0));
    return faces;
  };
  // The map grows by the same number of bytes with every square.
  const size_t one = reference_map(squares(1), 0).size();
  const size_t each = reference_map(squares(2), 0).size() - one;
  const size_t most = (kGroundMapMaxBytes - one) / each + 1;  // squares that still fit
  ASSERT_GT(most, 40u);
  EXPECT_EQ(build_ground_map(squares(most), 0), reference_map(squares(most), 0));
  EXPECT_LE(build_ground_map(squares(most), 0).size(), kGroundMapMaxBytes);
  EXPECT_TRUE(build_ground_map(squares(most + 1), 0).empty());
  EXPECT_TRUE(build_ground_map(squares(1000), 0).empty()) << "2,000 faces over the whole extent";
  // So many faces that their triangles alone would not fit.
  const GroundFace tiny = {0, 0, 0, 1, 0, 0, 0, 0, 1};
  EXPECT_TRUE(build_ground_map(std::vector<GroundFace>(kGroundMapMaxBytes / 36, tiny), 0).empty());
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

TEST_F(GroundMapLoadTest, AModelTooLargeForAGroundMapIsRefusedWithABox) {
  engine().message_boxes.clear();
  // 400 copies of a face over an eighth of the grid: some 2,000 cells each.
  dir.write("g.3ds", ground_model(1.0f, 400));
  load();
  EXPECT_FALSE(fs::exists(dir.file("g.m3d")));
  ASSERT_EQ(engine().message_boxes.size(), 1u);
  EXPECT_EQ(engine().message_boxes[0], world_text::ground_map_too_large("g", kGroundMapMaxBytes));
  EXPECT_EQ(loader_state().ground_element, -1);
}

TEST_F(GroundMapLoadTest, AModelWithACoordinateThatIsNotANumberMapsNoGround) {
  dir.write("g.3ds", ground_model(1.0f, 1, NAN));
  load();
  std::string map = dir.read("g.m3d");
  ASSERT_GE(map.size(), 64u);
  int32_t ints[2];
  std::memcpy(ints, map.data() + 4, sizeof ints);
  EXPECT_EQ(ints[1] - ints[0], 0) << "no faces";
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
