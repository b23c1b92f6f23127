#include "world/collision_pairs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "fixed/isqrt.h"
#include "core/arena.h"
#include "world/loader_fixtures.h"
#include "world/project_loader.h"
#include "world/references.h"

namespace vexor {
namespace {

class CollisionPairsTest : public ::testing::Test {
 protected:
  void SetUp() override { std::memset(arena().collision_map, 0, kCollisionMapBytes); }
  void set_cell(int r, int c, uint8_t code) { arena().collision_map[r * 256 + c] = code; }
};

TEST_F(CollisionPairsTest, CodesGiveTheirPaletteResults) {
  const int32_t expected[13] = {218, 188, 128, 62, 32, 27, 17, 12, 7, 42, 112, 183, 218};
  for (int code = 0; code < 13; ++code) EXPECT_EQ(collision_code_result(uint8_t(code)), expected[code]) << code;
}

TEST_F(CollisionPairsTest, PairsFollowRowsThenColumnsAboveTheDiagonal) {
  set_cell(0, 1, 1);
  set_cell(1, 2, 11);
  set_cell(2, 1, 5);  // below the diagonal: no pair
  set_cell(0, 3, 2);  // past the last element
  ASSERT_EQ(collision_pairs_build(2), 2);
  const auto& e = collision_pairs().entries;
  EXPECT_EQ(e[0].column_element, element_ref(1));
  EXPECT_EQ(e[0].row_element, element_ref(0));
  EXPECT_EQ(e[0].result, 188);
  EXPECT_EQ(e[1].column_element, element_ref(2));
  EXPECT_EQ(e[1].row_element, element_ref(1));
  EXPECT_EQ(e[1].result, 183);
  EXPECT_EQ(e[2].column_element, kPairListEnd);
  EXPECT_FALSE(collision_pairs().truncated);
}

TEST_F(CollisionPairsTest, MoreThan4045PairsAreTruncated) {
  const int last = 99;  // 4950 pairs enabled
  for (int r = 0; r < last; ++r)
    for (int c = r + 1; c <= last; ++c) set_cell(r, c, 3);
  EXPECT_EQ(collision_pairs_build(last), kMaxCollisionPairs);
  EXPECT_TRUE(collision_pairs().truncated);
  // The kept pairs are the first 4045 in row order.
  int r = 0, c = 1;
  for (int n = 1; n < kMaxCollisionPairs; ++n) {
    if (++c > last) c = ++r + 1;
  }
  const CollisionPair& kept = collision_pairs().entries[kMaxCollisionPairs - 1];
  EXPECT_EQ(kept.row_element, element_ref(r));
  EXPECT_EQ(kept.column_element, element_ref(c));
  EXPECT_EQ(collision_pairs().entries[kMaxCollisionPairs].column_element, kPairListEnd);

  // Exactly the limit is not truncated.
  std::memset(arena().collision_map, 0, kCollisionMapBytes);
  int enabled = 0;
  for (int row = 0; row < last; ++row)
    for (int col = row + 1; col <= last && enabled < kMaxCollisionPairs; ++col, ++enabled) set_cell(row, col, 3);
  EXPECT_EQ(collision_pairs_build(last), kMaxCollisionPairs);
  EXPECT_FALSE(collision_pairs().truncated);
}

// Copies of the list's entries up to and including its end entry.
std::vector<CollisionPair> listed_pairs() {
  const CollisionPairList& list = collision_pairs();
  return {list.entries.begin(), list.entries.begin() + list.count + 1};
}

bool same_pairs(const std::vector<CollisionPair>& a, const std::vector<CollisionPair>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(CollisionPair)) == 0;
}

TEST_F(CollisionPairsTest, SingleCellWritesGiveTheListOfAWholeRebuild) {
  // Random codes (0 often, so pairs come and go) on random cells, with
  // frame results set between writes; after each write the list must be
  // the one a rebuild of the same map gives. Small `last` values crowd the
  // list; the last round nearly fills it so refusals happen too.
  struct Round {
    int last;
    int prefill;  // cells enabled before the writes
    int writes;
  } rounds[] = {{1, 0, 50}, {7, 5, 300}, {40, 200, 600}, {255, kMaxCollisionPairs - 3, 600}};
  std::mt19937 random(19);
  for (const Round& round : rounds) {
    SCOPED_TRACE("last " + std::to_string(round.last));
    std::memset(arena().collision_map, 0, kCollisionMapBytes);
    std::uniform_int_distribution<int> index(0, round.last);
    for (int n = 0; n < round.prefill;) {
      int r = index(random), c = index(random);
      if (r >= c || arena().collision_map[r * 256 + c] != 0) continue;
      set_cell(r, c, uint8_t(1 + n % 11));
      ++n;
    }
    collision_pairs_build(round.last);
    for (int n = 0; n < round.writes; ++n) {
      CollisionPairList& list = collision_pairs();
      for (int i = 0; i < list.count; ++i) list.entries[i].frame_result = 7;
      const int a = index(random), b = index(random);
      const uint8_t code = random() % 3 == 0 ? 0 : uint8_t(random() % 12);
      const std::vector<CollisionPair> before = listed_pairs();
      const bool written = collision_map_write(a, b, code, round.last);
      const std::vector<CollisionPair> updated = listed_pairs();
      SCOPED_TRACE("write " + std::to_string(n) + ": " + std::to_string(a) + "," + std::to_string(b) + " code " +
                   std::to_string(code));
      if (!written) {
        // A refused write leaves the list as it was, frame results and all.
        ASSERT_TRUE(same_pairs(before, updated));
        continue;
      }
      ASSERT_EQ(arena().collision_map[std::min(a, b) * 256 + std::max(a, b)], code);
      const bool truncated = collision_pairs().truncated;
      collision_pairs_build(round.last);
      ASSERT_TRUE(same_pairs(updated, listed_pairs()));
      ASSERT_EQ(truncated, collision_pairs().truncated);
    }
  }
}

TEST_F(CollisionPairsTest, SingleCellWritesAfterRowsMoveFollowTheMap) {
  // Moving rows leaves the list behind the map; the next write must still
  // give the list of the whole map, not patch the old one.
  set_cell(0, 1, 1);
  set_cell(1, 2, 2);
  collision_pairs_build(3);
  collision_map_insert(1);  // (0,1) -> (0,2), (1,2) -> (2,3)
  ASSERT_TRUE(collision_map_write(0, 3, 4, 3));
  const std::vector<CollisionPair> updated = listed_pairs();
  collision_pairs_build(3);
  EXPECT_TRUE(same_pairs(updated, listed_pairs()));
  EXPECT_EQ(collision_pairs().count, 3);

  CollisionMapRow row{};
  row[3] = 5;
  ASSERT_TRUE(collision_map_row_restore(0, row, 3));  // row 0: (0,3) only
  ASSERT_TRUE(collision_map_write(1, 2, 6, 3));
  const std::vector<CollisionPair> after_restore = listed_pairs();
  collision_pairs_build(3);
  EXPECT_TRUE(same_pairs(after_restore, listed_pairs()));
  EXPECT_EQ(collision_pairs().count, 3);  // (0,3), (1,2), (2,3)

  // A list built for fewer elements is rebuilt for the larger range.
  collision_pairs_build(1);
  ASSERT_TRUE(collision_map_write(0, 1, 9, 3));
  EXPECT_EQ(collision_pairs().count, 4);
}

TEST_F(CollisionPairsTest, RadiiFromTheAreaBox) {
  struct Row {
    int32_t area[6];
    int32_t radius;
    int32_t expected_radius;
    int32_t expected_max;
  };
  // The box radius uses the engine's table square root, not an exact one.
  const int32_t corner = isqrt(1000 * 1000 + 3000 * 3000);
  const Row rows[] = {
      {{1000, 2000, 3000, -1000, -2000, -3000}, 0, 2000, corner},
      {{1000, 2000, 3000, -1000, -2000, -3000}, 500, 500, corner},
      {{1000, 0, 0, -4000, 0, 0}, -7, 833, isqrt(4000 * 4000)},
      {{40000, 10, 10, -10, -10, -10}, 0, 6675, 6675},  // 40000 squared is past the limit
  };
  for (const Row& r : rows) {
    ElementRecord e{};
    std::memcpy(e.area, r.area, sizeof r.area);
    e.radius = r.radius;
    e.collision_bits = 0x55;
    element_radii(e);
    EXPECT_EQ(e.radius, r.expected_radius) << r.area[0];
    EXPECT_EQ(e.radius_max, r.expected_max) << r.area[0];
    EXPECT_EQ(e.collision_bits, 0);
  }
}

TEST_F(CollisionPairsTest, InitialisationScalesAreasAfterTheRadii) {
  test::TempFolder dir;
  dir.write("a.pcx", test::pcx_filled(4, 4, 1));
  std::string line = test::element_line(2, dir.file("a.pcx"));
  set_line_field(&line, 42, "2");
  set_line_field(&line, 44, "0.5");
  test::use_project(dir, {line, test::element_line(3, "")});
  set_cell(0, 1, 4);
  load_project_objects();
  const ElementRecord& e = arena().elements[0];
  EXPECT_EQ(e.area[0], 2000);
  EXPECT_EQ(e.area[3], -2000);
  EXPECT_EQ(e.area[1], 1000);
  EXPECT_EQ(e.area[2], 0);  // 1 x 500 / 1000
  EXPECT_EQ(e.radius, 667);  // from the unscaled box
  EXPECT_EQ(loader_state().unscaled_area[0][0], 1000);
  EXPECT_EQ(loader_state().unscaled_radius[0], 667);
  EXPECT_EQ(collision_pairs().count, 1);
  EXPECT_EQ(collision_pairs().entries[0].result, 32);
}

}  // namespace
}  // namespace vexor
