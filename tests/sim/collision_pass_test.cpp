// The collision pass and the collision built-ins, run through compiled brains
// against the engine's table: map codes, the axis and distance tests, the box
// footprints, the bits and results left for brains, and map upkeep with the
// pair list's room.
#include "sim/collision_pass.h"
#include "world/collision_geometry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "builtins/builtin_fixture.h"
#include "fixed/lookup_tables.h"
#include "core/arena.h"
#include "world/collision_pairs.h"
#include "world/element_types.h"
#include "world/references.h"

namespace vexor::test {
namespace {

// Positions are in units of 1/512 of a thousandth, so radii and box sizes in thousandths are
// multiplied by this value to give positions.
constexpr int32_t kUnit = 512;  // position units per thousandth
constexpr int32_t kQuarterTurn = 46080;
// A mask with every bit set, so collision() returns its value unfiltered.
constexpr int32_t kAllBits = -1;

// Runs collision built-ins inside compiled brains, and reads their results through x().
class CollisionPassTest : public BuiltinTest {
 protected:
  // Each case starts from the lookup tables, an all-zero collision map and a rebuilt pair list.
  // Without this, map codes and pairs from an earlier case would carry over.
  void reset() override {
    BuiltinTest::reset();
    ASSERT_TRUE(load_lookup_tables(std::string(VEXOR_KIT_DIR) + "/data/"));
    std::memset(arena().collision_map, 0, kCollisionMapBytes);
    collision_pairs_build(-1);
  }
  void TearDown() override {
    std::memset(arena().collision_map, 0, kCollisionMapBytes);
    collision_pairs_build(-1);
    BuiltinTest::TearDown();
  }
  // The map is 256 × 256 bytes in row-major order. Pairs are kept in the upper triangle, with the
  // row less than the column.
  uint8_t& cell(int r, int c) { return arena().collision_map[r * 256 + c]; }
  // Element i: on with collisions, the given id, a radius in thousandths and
  // a box of half-size `radius` (the box radius follows from it).
  void solid(int i, int32_t id, int32_t radius) {
    // flag::kCollidesMask sets every flag the pass requires, so the element takes part without
    // further setup.
    ElementRecord& e = el(i);
    e.flags = flag::kCollidesMask;
    e.element_id = id;
    e.radius = radius;
    box(i, radius, radius, radius);
  }
  // A centred box of half-sizes hx, hy, hz (thousandths); recomputes the box radius.
  void box(int i, int32_t hx, int32_t hy, int32_t hz) {
    int32_t* a = el(i).area;
    a[0] = hx, a[1] = hy, a[2] = hz, a[3] = -hx, a[4] = -hy, a[5] = -hz;
    // Recomputes the derived radii, so later box sizes are not checked against a stale box radius.
    element_radii(el(i));
  }
  // Runs the pass, then reads collision(element i, mask) through a brain.
  int32_t bits_after_pass(int i, int32_t mask = kAllBits) {
    // The pass runs first, so the brain reads the bits from this pass rather than from an earlier
    // one.
    collision_pass();
    run({"x=collision(" + num(ref(i)) + "," + num(mask) + ")"});
    return x();
  }
};

TEST_F(CollisionPassTest, MapCodeZeroNeverCollides) {
  struct Case {
    uint8_t code;
    int32_t dx;  // thousandths
    int32_t bits;
  } cases[] = {{0, 0, 0}, {0, 5, 0}, {1, 0, 2}, {11, 5, 2}, {0, 1000, 0}};
  // Codes 1 and 11 collide at offsets 0 and 5, which are inside the 200 reach. With code 0 there
  // is no collision at any distance. The bit read from element 0 is 2, the id of element 1.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.code) + " at " + std::to_string(c.dx));
    reset();
    solid(0, 1, 100);
    solid(1, 2, 100);
    el(1).position_x = c.dx * kUnit;
    cell(0, 1) = c.code;
    collision_pairs_build(7);
    EXPECT_EQ(bits_after_pass(0), c.bits);
  }
}

TEST_F(CollisionPassTest, AxisTestRejectsEquality) {
  // Radii 10 and 10: the reach is 20 thousandths on every axis.
  struct Case {
    int axis;
    int32_t delta;  // position units
    bool collide;
  } cases[] = {
      {0, 20 * kUnit, false},     {1, 20 * kUnit, false},      {2, 20 * kUnit, false},
      {0, -20 * kUnit, false},    {2, -20 * kUnit, false},     {0, 20 * kUnit - 1, true},
      {1, 19 * kUnit, true},      {2, -(20 * kUnit - 1), true}, {0, 21 * kUnit, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.axis) + " " + std::to_string(c.delta));
    reset();
    solid(0, 1, 10);
    solid(1, 2, 10);
    // Indexes the position fields as a block, so axis 0, 1 and 2 select x, y and z.
    el(1).ints()[field::kPositionX + c.axis] = c.delta;
    cell(0, 1) = 1;
    collision_pairs_build(7);
    // Reach is 10 + 10 = 20 thousandths, which is 10240 units. Exactly 10240 on one axis misses
    // and 10239 hits. This element's bit is 1, element 0's id.
    EXPECT_EQ(bits_after_pass(1), c.collide ? 1 : 0);
    run({"x=collision_check(" + num(ref(0)) + "," + num(ref(1)) + ")"});
    EXPECT_EQ(x(), c.collide ? -1 : 0);
  }
}

TEST_F(CollisionPassTest, DistanceTestRejectsDiagonalsBeyondTheReach) {
  // 15 thousandths on x and z each pass the axis test with a reach of 20,
  // but lie about 21.2 apart.
  solid(0, 1, 10);
  solid(1, 2, 10);
  el(1).position_x = 15 * kUnit;
  el(1).position_z = 15 * kUnit;
  cell(0, 1) = 1;
  collision_pairs_build(7);
  // √(15² + 15²) ≈ 21.2 is more than 20, so the pair misses. With z at 10, √(15² + 10²) ≈ 18.0, so
  // it hits.
  EXPECT_EQ(bits_after_pass(0), 0);
  el(1).position_z = 10 * kUnit;  // about 18.0 apart
  EXPECT_EQ(bits_after_pass(0), 2);
}

TEST_F(CollisionPassTest, FarPositionsDoNotWrapIntoNearOnes) {
  solid(0, 1, 10);
  solid(1, 2, 10);
  // The true gap is 2³² - 1 units. Computed in 32 bits it would wrap to -1, which is well inside
  // the reach.
  el(0).position_x = INT32_MIN;
  el(1).position_x = INT32_MAX;
  cell(0, 1) = 1;
  collision_pairs_build(7);
  EXPECT_EQ(bits_after_pass(0), 0);
}

TEST_F(CollisionPassTest, IdsOneAndTwoAgainstFour) {
  solid(0, 1, 100);
  solid(1, 2, 100);
  solid(2, 4, 100);
  cell(0, 2) = 3;
  cell(1, 2) = 3;
  collision_pairs_build(7);
  collision_pass();
  // The expectations are the OR of the partners' ids. Elements 0 and 1 each touch id 4, and
  // element 2 touches ids 1 and 2, which is 3. Mask 2 leaves 2.
  const int32_t expected[3] = {4, 4, 3};
  for (int i = 0; i < 3; ++i) {
    run({"x=collision(" + num(ref(i)) + ",-1)"});
    EXPECT_EQ(x(), expected[i]) << i;
  }
  run({"x=collision(" + num(ref(2)) + ",2)"});
  EXPECT_EQ(x(), 2) << "the mask applies";
}

TEST_F(CollisionPassTest, BitsAreClearedEveryPass) {
  solid(0, 1, 100);
  solid(1, 2, 100);
  cell(0, 1) = 1;
  collision_pairs_build(7);
  // A bit set before the pass must not survive it.
  el(0).collision_bits = 0x40;  // left over from anywhere
  EXPECT_EQ(bits_after_pass(0), 2);
  el(1).position_x = 500 * kUnit;
  EXPECT_EQ(bits_after_pass(0), 0);
  // Element 3 is in no pair, yet its bits are still cleared by the pass.
  el(3).collision_bits = 0x40;  // an element in no pair
  EXPECT_EQ(bits_after_pass(3), 0);
}

TEST_F(CollisionPassTest, FlagsBothOnAndCollisionsEnabled) {
  struct FlagCase {
    std::vector<std::string> brain;
    bool collide;
  } flag_cases[] = {
      {{"x=0"}, true},
      {{"collisions_off(" + num(ref(0)) + ")"}, false},
      {{"collisions_off(" + num(ref(1)) + ")"}, false},
      {{"collisions_off(" + num(ref(1)) + ")", "collisions_on(" + num(ref(1)) + ")"}, true},
      {{"collisions_off(-2147483647)"}, true},  // a cloned-model reference changes nothing
  };
  for (const FlagCase& c : flag_cases) {
    SCOPED_TRACE(c.brain.front());
    reset();
    solid(0, 1, 100);
    solid(1, 2, 100);
    cell(0, 1) = 1;
    collision_pairs_build(7);
    // The brain runs before the pass, so flags it changes apply to that same pass.
    run({c.brain});
    EXPECT_EQ(bits_after_pass(0), c.collide ? 2 : 0);
  }
  reset();
  solid(0, 1, 100);
  solid(1, 2, 100);
  // With element 1 switched off, the pass skips the pair, but collision_check below still reports
  // the overlap.
  el(1).flags &= ~flag::kOn;
  cell(0, 1) = 1;
  collision_pairs_build(7);
  EXPECT_EQ(bits_after_pass(0), 0) << "an element that is off";
  run({"x=collision_check(" + num(ref(0)) + "," + num(ref(1)) + ")"});
  EXPECT_EQ(x(), -1) << "the direct test ignores flags";
}

TEST_F(CollisionPassTest, PlusShapedFootprintsDoNotCollide) {
  struct Case {
    const char* name;
    int32_t rotation;  // of the second element
    int32_t dx, dy;    // thousandths
    bool collide;
  } cases[] = {
      {"plus sign", 0, 0, 0, false},
      {"plus sign turned by less than a step", 63, 0, 0, false},
      {"turned parallel", kQuarterTurn, 0, 0, true},
      {"turned parallel the other way", -kQuarterTurn, 0, 0, true},
      {"corner inside", 0, 950, 0, true},
      {"edges touch", 0, 1150, 0, true},
      {"apart", 0, 1151, 0, false},
      {"plus sign, vertically apart", kQuarterTurn, 0, 201, false},
      {"plus sign, vertical ranges touch", kQuarterTurn, 0, 200, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reset();
    solid(0, 1, 100);
    solid(1, 2, 100);
    box(0, 1000, 100, 100);  // long in x
    // Rotated by zero, the two boxes cross like a plus sign and neither holds a corner of the
    // other. Edge contact is at dx 1000 + 150 = 1150, which is why 1150 touches and 1151 is apart.
    // The y half-sizes of 100 each give the vertical reach of 200.
    box(1, 150, 100, 1100);  // long in z; turned a quarter, it holds the first
    el(0).flags |= flag::kBoxCollisions;
    run({"box_collisions_on(" + num(ref(1)) + ")"});
    el(1).rotation_y = c.rotation;
    el(1).position_x = c.dx * kUnit;
    el(1).position_y = c.dy * kUnit;
    // The pass needs a nonzero map code for this pair. With boxes on for both elements, the shape
    // test decides the result, not the code.
    cell(0, 1) = 2;
    collision_pairs_build(7);
    EXPECT_EQ(bits_after_pass(1), c.collide ? 1 : 0);
    run({"x=collision_check(" + num(ref(0)) + "," + num(ref(1)) + ")"});
    EXPECT_EQ(x(), c.collide ? -1 : 0);
  }
}

TEST_F(CollisionPassTest, WithoutBoxesOnBothTheRadiiDecide) {
  solid(0, 1, 100);
  solid(1, 2, 100);
  box(0, 1000, 100, 100);
  box(1, 100, 100, 1000);
  el(0).radius = el(1).radius = 100;
  el(0).flags |= flag::kBoxCollisions;  // only one of them
  cell(0, 1) = 1;
  collision_pairs_build(7);
  // Only element 0 uses boxes, so the radii decide: 100 + 100 = 200. The offset of 0 is well
  // within that.
  EXPECT_EQ(bits_after_pass(0), 2) << "the plus sign collides on radii";
  el(1).position_x = 950 * kUnit;
  EXPECT_EQ(bits_after_pass(0), 0) << "radius reach 200, the box reach is not used";
  run({"box_collisions_on(" + num(ref(1)) + ")"});
  // With both elements using boxes, the reach is the sum of the box radii, and at x 950 a corner
  // of the long box lies inside the other.
  EXPECT_EQ(bits_after_pass(0), 2) << "both boxes: reach of the box radii, a corner inside";
  run({"box_collisions_off(" + num(ref(0)) + ")"});
  EXPECT_EQ(bits_after_pass(0), 0);
}

TEST_F(CollisionPassTest, CollisionColorReportsTheFrameResults) {
  solid(0, 1, 100);
  solid(1, 2, 100);
  solid(2, 4, 100);
  el(2).position_x = 1000 * kUnit;
  cell(0, 1) = 5;   // result 27, colliding
  cell(0, 2) = 11;  // result 183, apart
  collision_pairs_build(7);
  collision_pass();
  struct Case {
    int32_t value, result;
  } cases[] = {{27, -1}, {183, 0}, {218, 0}, {0, -1}};  // 0: the apart pair's frame result
  // collision_color takes a result value. The expectations give -1 for the colliding pair's 27,
  // and 0 both for the apart pair's 183 and for 218, which no pair uses.
  for (const Case& c : cases) {
    run({"x=collision_color(" + num(c.value) + ")"});
    EXPECT_EQ(x(), c.result) << c.value;
  }
}

TEST_F(CollisionPassTest, RangeAndListQueries) {
  const int32_t bits[6] = {1, 2, 4, 8, 16, 32};
  // The bits are set directly with no pass run, so the range and list queries read exactly these
  // values.
  for (int i = 0; i < 6; ++i) el(i).collision_bits = bits[i];
  const std::string cloned = "-2147483647";
  struct Case {
    std::string call;
    int32_t result;
  } cases[] = {
      {"collision_range(" + num(ref(1)) + "," + num(ref(3)) + ",-1)", 14},
      {"collision_range(" + num(ref(1)) + "," + num(ref(3)) + ",6)", 6},
      {"collision_range(" + num(ref(3)) + "," + num(ref(1)) + ",-1)", 0},
      {"collision_range(" + cloned + "," + num(ref(3)) + ",-1)", 0},
      {"collision_range(" + num(ref(1)) + "," + cloned + ",-1)", 0},
      {"collision_range(" + num(ref(1) + 4) + "," + num(ref(3)) + ",-1)", 0},
      {"collision_list(" + num(ref(0)) + ",2,2)", 1 | 4 | 16},
      {"collision_list(" + num(ref(5)) + ",1,-3)", 32 | 4},
      {"collision_list(" + num(ref(4)) + ",9,1)", 16 | 32 | el(6).collision_bits | el(7).collision_bits},
      {"collision_list(" + num(ref(2)) + ",9,-1)", 1 | 2 | 4},
      {"collision_list(" + num(ref(2)) + ",0,1)", 4},
      {"collision_list(" + num(ref(2)) + ",-1,1)", 0},
      {"collision_list(" + num(ref(2)) + ",2147483647,1)", 4 | 8 | 16 | 32},
      {"collision_list(" + num(ref(2)) + ",3,0)", 0},
      {"collision_list(" + cloned + ",3,1)", 0},
      {"collision(" + cloned + ",-1)", 0},
      {"collision(12345,-1)", 0},
  };
  // Going by the expectations: collision_range ORs the bits of elements first to last, and a
  // reversed or invalid range gives 0. collision_list visits the start element and then `count`
  // further steps of `step` (1 | 4 | 16 for elements 0, 2 and 4). It stops at the ends of the
  // element list. A count below 0 or a step of 0 gives 0.
  for (const Case& c : cases) {
    run({"x=" + c.call});
    EXPECT_EQ(x(), c.result) << c.call;
  }
}

TEST_F(CollisionPassTest, MapSetAndRead) {
  give_frames(0, 0, 1, kind::kCamera);
  give_frames(1, 1, 1, kind::kFlatShape);
  give_frames(2, 2, 1, kind::kVisual);
  give_frames(3, 3, 1, kind::kModel);
  give_frames(4, 4, 1, kind::kSprite);
  give_frames(5, 5, 1, kind::kShape3D);
  struct Case {
    int a, b;
    int32_t code;
    uint8_t cell;  // of the pair afterwards; 3 before
  } cases[] = {
      {0, 1, 5, 5},  {1, 0, 5, 5},  {2, 3, 11, 11}, {3, 0, 0, 0},
      {0, 1, 12, 3}, {0, 1, -1, 3}, {0, 1, 256 + 5, 3},
      {0, 4, 5, 3},  {4, 0, 5, 3},  {0, 5, 5, 3},   {2, 2, 5, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.a) + "," + std::to_string(c.b) + " code " + std::to_string(c.code));
    std::memset(arena().collision_map, 0, kCollisionMapBytes);
    // Whichever order the arguments come in, the pair is stored at the smaller index's row and the
    // larger index's column.
    const int r = std::min(c.a, c.b), col = std::max(c.a, c.b);
    cell(r, col) = 3;
    // The read passes the arguments in the opposite order to the write, to show the order does not
    // matter.
    run({"collision_map_set(" + num(ref(c.a)) + "," + num(ref(c.b)) + "," + num(c.code) + ")",
         "x=collision_map(" + num(ref(c.b)) + "," + num(ref(c.a)) + ")"});
    EXPECT_EQ(cell(r, col), c.cell);
    EXPECT_EQ(x(), c.cell);
    if (r != col) {
      EXPECT_EQ(cell(col, r), 0) << "the lower triangle is not written";
    }
  }
  run({"x=collision_map(-2147483647," + num(ref(1)) + ")"});
  EXPECT_EQ(x(), 0);
}

TEST_F(CollisionPassTest, MapSetRebuildsThePairList) {
  give_frames(0, 0, 1, kind::kCamera);
  give_frames(1, 1, 1, kind::kCamera);
  solid(0, 1, 100);
  solid(1, 2, 100);
  collision_pairs_build(7);
  EXPECT_EQ(bits_after_pass(0), 0);
  // The map change rebuilds the pair list at once, so the next pass sees the new pair without
  // another call to collision_pairs_build.
  run({"collision_map_set(" + num(ref(1)) + "," + num(ref(0)) + ",4)"});
  ASSERT_EQ(collision_pairs().count, 1);
  EXPECT_EQ(collision_pairs().entries[0].result, 32);
  EXPECT_EQ(bits_after_pass(0), 2);
  // Setting code 0 removes the pair from the list again.
  run({"collision_map_set(" + num(ref(1)) + "," + num(ref(0)) + ",0)"});
  EXPECT_EQ(collision_pairs().count, 0);
  EXPECT_EQ(bits_after_pass(0), 0);
}

TEST_F(CollisionPassTest, NoMoreThanTheListHoldsCanBeEnabled) {
  make_project(256);
  for (int i = 0; i < 256; ++i) give_frames(i, i, 1, kind::kVisual);
  // Fill exactly kMaxCollisionPairs cells, rows first.
  int filled = 0;
  // The list fills row by row. (254, 255), the map's last upper cell, stays empty as long as
  // kMaxCollisionPairs is below 256 × 255 / 2.
  for (int r = 0; r < 255 && filled < kMaxCollisionPairs; ++r)
    for (int c = r + 1; c < 256 && filled < kMaxCollisionPairs; ++c, ++filled) cell(r, c) = 1;
  // With the map already full to capacity, the rebuild must list every pair and must not truncate.
  ASSERT_EQ(collision_pairs_build(255), kMaxCollisionPairs);
  ASSERT_EQ(cell(254, 255), 0);
  const std::string far_pair = num(ref(254)) + "," + num(ref(255));
  const std::string first_pair = num(ref(0)) + "," + num(ref(1));
  // A new pair beyond the capacity is refused: the cell stays 0 and the list is unchanged.
  run({"collision_map_set(" + far_pair + ",7)"});
  EXPECT_EQ(cell(254, 255), 0) << "one pair more is refused";
  EXPECT_EQ(collision_pairs().count, kMaxCollisionPairs);
  EXPECT_FALSE(collision_pairs().truncated);
  run({"collision_map_set(" + first_pair + ",9)"});
  EXPECT_EQ(cell(0, 1), 9) << "changing an enabled pair's code stays allowed";
  // Clearing one pair frees a slot. The second set, which runs after it in the same brain, then
  // fits.
  run({"collision_map_set(" + first_pair + ",0)", "collision_map_set(" + far_pair + ",7)"});
  EXPECT_EQ(cell(0, 1), 0);
  EXPECT_EQ(cell(254, 255), 7) << "room made by clearing a pair can be used";
  EXPECT_EQ(collision_pairs().count, kMaxCollisionPairs);
  EXPECT_EQ(collision_map_pair_count(255), kMaxCollisionPairs);

  // Putting back a row that would enable more pairs is refused too.
  CollisionMapRow row = collision_map_row(254);
  row.fill(0);
  row[255] = 7;
  // Putting back row 254 with only the cell that is already enabled keeps the total at capacity,
  // so it is accepted.
  EXPECT_TRUE(collision_map_row_restore(254, row, 255));
  CollisionMapRow full{};
  full.fill(2);
  // A row full of nonzero codes would add pairs beyond the capacity, so the whole row is refused
  // and the count is unchanged.
  EXPECT_FALSE(collision_map_row_restore(200, full, 255));
  EXPECT_EQ(collision_map_pair_count(255), kMaxCollisionPairs);
}

TEST_F(CollisionPassTest, MapSetIgnoresElementsPastTheLast) {
  give_frames(0, 0, 1, kind::kCamera);
  give_frames(9, 9, 1, kind::kCamera);
  run({"collision_map_set(" + num(ref(0)) + "," + num(ref(9)) + ",4)"});
  EXPECT_EQ(cell(0, 9), 0);
}

TEST_F(CollisionPassTest, InsertAndDeleteShiftTheMap) {
  // Project settings sit in row 254 below the diagonal (bytes 65036..65059).
  uint8_t* map = arena().collision_map;
  for (int i = 0; i < 24; ++i) map[65036 + i] = static_cast<uint8_t>(0xA0 + i);
  cell(0, 1) = 1;
  cell(1, 3) = 2;
  cell(2, 3) = 3;
  // Inserting at 2 moves every index from 2 upward by one, so (1,3) becomes (1,4) and (2,3)
  // becomes (3,4). Row and column 2 come out empty.
  collision_map_insert(2);
  struct Expect {
    int r, c;
    uint8_t code;
  } after_insert[] = {{0, 1, 1}, {1, 4, 2}, {3, 4, 3}, {2, 3, 0}, {1, 3, 0}, {1, 2, 0}, {2, 4, 0}};
  for (const Expect& e : after_insert) EXPECT_EQ(cell(e.r, e.c), e.code) << "insert " << e.r << "," << e.c;
  // Deleting at 2 reverses that insert.
  collision_map_delete(2);
  Expect after_delete[] = {{0, 1, 1}, {1, 3, 2}, {2, 3, 3}, {1, 4, 0}, {3, 4, 0}};
  for (const Expect& e : after_delete) EXPECT_EQ(cell(e.r, e.c), e.code) << "delete " << e.r << "," << e.c;
  // Deleting at 0 drops the pair (0,1) and moves the rest down: (1,3) becomes (0,2) and (2,3)
  // becomes (1,2).
  collision_map_delete(0);
  Expect after_delete0[] = {{0, 2, 2}, {1, 2, 3}, {0, 1, 0}};
  for (const Expect& e : after_delete0) EXPECT_EQ(cell(e.r, e.c), e.code) << "delete 0 " << e.r << "," << e.c;
  cell(250, 255) = 6;
  // Inserting at 0 would move (250,255) to column 256, which does not exist, so it is dropped.
  // Through all these moves the settings bytes below the diagonal stay in place.
  collision_map_insert(0);
  EXPECT_EQ(cell(251, 255), 0) << "the last column fell off";
  for (int i = 0; i < 24; ++i) EXPECT_EQ(map[65036 + i], 0xA0 + i) << "settings byte " << i;
  for (int c = 0; c < 256; ++c) EXPECT_EQ(cell(0, c), 0);
  for (int r = 0; r < 256; ++r) EXPECT_EQ(cell(r, 0), 0);
}

}  // namespace
}  // namespace vexor::test
