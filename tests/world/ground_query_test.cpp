/*
 * Exercises the ground query and the volume test on maps built by build_ground_map, reading and
 * corrupting their bytes directly. Small helpers find a grid cell and its face list from the
 * file's header ints. Each case then checks the height and face that ground_query returns, or
 * checks that ground_map_of_file rejects the file. Positions are written in thousandths and scaled
 * by kUnit before each query.
 */
#include "world/ground_query.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "world/element_types.h"
#include "support/ground_faces.h"
#include "world/ground_map.h"

namespace vexor {
namespace {

constexpr int32_t kUnit = 512;  // position units per thousandth

using test::join_faces;
using test::level_square;
using test::ground_square;

// Reads a native-order int at a byte offset; memcpy avoids any alignment requirement on the
// offset.
int32_t read_int(const std::vector<uint8_t>& file, size_t at) {
  int32_t v;
  std::memcpy(&v, file.data() + at, 4);
  return v;
}
void write_int(std::vector<uint8_t>& file, size_t at, int32_t v) { std::memcpy(file.data() + at, &v, 4); }

// The file offset of the grid cell holding (x, z) thousandths, and of its list.
size_t cell_at(const std::vector<uint8_t>& file, int32_t x, int32_t z) {
  // The width is read from header offset 12. Offset 8 minus offset 4 is the size of the triangle
  // block, so the grid starts right after the triangles.
  const int32_t w = read_int(file, 12), grid = read_int(file, 8) - read_int(file, 4);
  // Shifts the span -w/2..w/2 onto 0..128. With w = 10000, x = 0 gives (5000 << 7) / 10000 = 64,
  // and x = 5000 gives 128, one past the last column.
  const int32_t row = ((z + w / 2) << 7) / w, column = ((x + w / 2) << 7) / w;
  // Each grid cell is 4 bytes, laid out row after row.
  return kGroundHeaderBytes + grid + 4 * (row * kGroundGridCells + column);
}
size_t list_at(const std::vector<uint8_t>& file, int32_t x, int32_t z) {
  // A cell holds its list's offset counted from the end of the header, so the header size is added
  // back.
  return kGroundHeaderBytes + read_int(file, cell_at(file, x, z));
}

// Only x, z and y are scaled to position units; radius is passed on as it stands.
GroundHit query(const std::vector<uint8_t>& file, int32_t x, int32_t z, int32_t y, int32_t radius) {
  const GroundMapView map = ground_map_of_file(file);
  // An unreadable map is reported but still queried, so the case also checks what an empty view
  // gives.
  EXPECT_TRUE(map);
  return ground_query(map, x * kUnit, z * kUnit, y * kUnit, radius);
}

TEST(GroundQuery, ChoosesAmongTheFacesUnderThePoint) {
  // Positions in thousandths; the base square spans -5000..5000.
  struct Case {
    const char* what;
    std::vector<GroundFace> faces;
    int32_t x, z, y, radius;
    int32_t height;  // thousandths
    bool chosen;
  } cases[] = {
      {"level face", level_square(5000, 2000), 100, -300, 0, 10, 2000, false},
      {"level face below", level_square(5000, 2000), 100, -300, 2500, 10, 2000, true},
      {"ledge within the radius above snaps up", join_faces(level_square(5000, 0), level_square(2000, 1000)), 0, 0, 990, 100, 1000, true},
      {"ledge a radius above is ignored", join_faces(level_square(5000, 300), level_square(2000, 2000)), 0, 0, 300, 100, 300, true},
      {"of the faces below, the highest", join_faces(level_square(5000, 100), level_square(2000, 400)), 0, 0, 500, 10, 400, true},
      {"of the faces above, the lowest", join_faces(level_square(5000, 130), level_square(2000, 120)), 0, 0, 100, 100, 120, true},
      {"the only face counts however far above", level_square(5000, 5000), 100, -300, 0, 100, 5000, false},
      {"several faces far above give nothing", join_faces(level_square(5000, 5000), level_square(2000, 6000)), 0, 0, 0, 100, 0, false},
      {"slope y = z / 2", ground_square(5000, [](int32_t, int32_t z) { return z / 2; }), 0, 1001, 0, 10000, 500, true},
      {"slope y = -x", ground_square(5000, [](int32_t x, int32_t) { return -x; }), -1500, 0, 0, 10000, 1500, true},
      {"outside the grid", level_square(5000, 2000), 5000, 0, 0, 100, 0, false},
      {"outside the grid on the near side", level_square(5000, 2000), 0, -5100, 0, 100, 0, false},
      {"empty cell", {level_square(5000, 700)[0]}, 4000, 4000, 0, 10000, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case builds its own map from its faces.
    const GroundHit hit = query(build_ground_map(c.faces, 0), c.x, c.z, c.y, c.radius);
    EXPECT_EQ(hit.height, c.height * kUnit);
    EXPECT_EQ(hit.has_face, c.chosen);
  }
}

TEST(GroundQuery, RemembersTheChosenFace) {
  // A floor at 0 and a smaller ledge at 1000 over the same centre.
  const std::vector<GroundFace> faces = join_faces(level_square(5000, 0), level_square(2000, 1000));
  const GroundHit hit = query(build_ground_map(faces, 0), 10, 10, 990, 100);
  ASSERT_TRUE(hit.has_face);
  // The face keeps the builder's thousandths, unscaled: its second int is the first vertex's y,
  // 1000.
  EXPECT_EQ(hit.face[1], 1000);
}

TEST(GroundQuery, DamagedMapsGiveNoGround) {
  // A ledge at 300 over a floor at 100; at y 200 the ledge is chosen.
  const std::vector<uint8_t> good = build_ground_map(join_faces(level_square(5000, 100), level_square(2000, 300)), 0);
  // Guards the damage cases: undamaged, this query picks the ledge, so a height of 100 afterwards
  // shows that only the ledge was lost.
  ASSERT_EQ(query(good, 0, 0, 200, 1000).height, 300 * kUnit);
  struct Case {
    const char* what;
    void (*damage)(std::vector<uint8_t>&);
    int32_t height;  // thousandths
  } cases[] = {
      {"cell offset past the block", [](std::vector<uint8_t>& f) { write_int(f, cell_at(f, 0, 0), 1 << 30); }, 0},
      {"negative cell offset", [](std::vector<uint8_t>& f) { write_int(f, cell_at(f, 0, 0), -8); }, 0},
      {"count past the block", [](std::vector<uint8_t>& f) { write_int(f, list_at(f, 0, 0), 0x7fffffff); }, 0},
      {"negative count", [](std::vector<uint8_t>& f) { write_int(f, list_at(f, 0, 0), -1); }, 0},
      // The ledge's faces are the last two of the list: the floor remains.
      {"face offsets past the triangles",
       [](std::vector<uint8_t>& f) {
         // The list is a count followed by offsets, so +12 and +16 are its third and fourth
         // entries. 4 * 36 is one past four 36-byte faces, and 4 * 36 - 4 starts inside the block
         // but runs past its end.
         write_int(f, list_at(f, 0, 0) + 12, 4 * 36);
         write_int(f, list_at(f, 0, 0) + 16, 4 * 36 - 4);
       },
       100},
      {"negative face offsets",
       [](std::vector<uint8_t>& f) {
         write_int(f, list_at(f, 0, 0) + 12, -36);
         write_int(f, list_at(f, 0, 0) + 16, -4);
       },
       100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> file = good;
    // Before damage, the count in this list must be 4.
    ASSERT_EQ(read_int(file, list_at(file, 0, 0)), 4);  // both floor faces, both ledge faces
    c.damage(file);
    const GroundHit hit = query(file, 0, 0, 200, 1000);
    EXPECT_EQ(hit.height, c.height * kUnit);
  }
}

TEST(GroundQuery, MapsThatCannotBeReadAreNoMap) {
  // A small valid map whose header ints each case overwrites one at a time.
  const std::vector<uint8_t> good = build_ground_map(level_square(1000, 0), 0);
  struct Case {
    const char* what;
    size_t at;
    int32_t value;
  } cases[] = {
      {"another kind", 0, kind::kVisual},
      {"width 0", 12, 0},
      {"negative width", 12, -2000},
      {"triangle block not whole faces", 8, 70},
      {"grid past the end", 8, 36 * 100000},
  };
  ASSERT_TRUE(ground_map_of_file(good));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> file = good;
    write_int(file, c.at, c.value);
    EXPECT_FALSE(ground_map_of_file(file));
  }
  // A file cut after the header and one face, with no room for the grid.
  EXPECT_FALSE(ground_map_of_file(std::span<const uint8_t>(good.data(), kGroundHeaderBytes + 36)));
  // A default view gives height 0 instead of failing.
  EXPECT_EQ(ground_query(GroundMapView{}, 0, 0, 0, 0).height, 0);
}

TEST(GroundQuery, ObjectRecordsAreCheckedAgainstTheirBlock) {
  // A boundary record whose triangle block is one face (start to start + 36) with width 2000,
  // pointing at an offset that the arena check rejects.
  ObjectRecord o{};
  o.kind_tag = kind::kBoundary;
  o.ints()[1] = 0x1000;  // below the arena
  o.ints()[2] = 0x1000 + 36;
  o.ints()[3] = 2000;
  o.ints()[kGroundBlockBytesInt] = 36 + static_cast<int32_t>(kGroundGridBytes);
  EXPECT_FALSE(ground_map_of(o));
}

std::vector<uint8_t> box_volume() { return build_ground_map(test::box_volume_faces(), 0); }

// Unlike query, volume_inside takes x, y, z in that order, and its above and below are already in
// position units.
TEST(VolumeInside, ClosedBox) {
  const std::vector<uint8_t> file = box_volume();
  const GroundMapView box = ground_map_of_file(file);
  ASSERT_TRUE(box);
  struct Case {
    const char* what;
    int32_t x, y, z, above, below;  // thousandths
    int32_t inside;
  } cases[] = {
      {"centre", 0, 0, 0, 0, 0, 1},
      {"just under the top", 900, 999, -900, 0, 0, 1},
      {"above the top", 0, 1500, 0, 0, 0, 0},
      {"below the bottom", 0, -1500, 0, 0, 0, 0},
      {"beside it, off the grid", 1200, 0, 0, 0, 0, 0},
      {"below, with the bottom within `above`", 0, -1500, 0, 600 * kUnit, 0, 1},
      {"above, with a negative `below` reaching the top", 0, 1500, 0, 0, -600 * kUnit, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // In the last two cases, above or below widens the tested span. From -1500, above 600 reaches
    // -900; from 1500, below -600 reaches 900.
    EXPECT_EQ(volume_inside(box, c.x * kUnit, c.y * kUnit, c.z * kUnit, c.above, c.below), c.inside);
  }
}

}  // namespace
}  // namespace vexor
