// Checkpoints, racers, laps and ranks through compiled brains. Brains run on
// element 0, so that element#n names element n. Coordinates in the cases are
// thousandths of a world unit; brains pass position units (<< 9).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "builtin_fixture.h"
#include "builtins/race_builtins.h"
#include "fixed/lookup_tables.h"
#include "core/arena.h"
#include "world/race_tables.h"

namespace vexor::test {
namespace {

// Thousandths to position units.
int32_t pu(int64_t thousandths) { return static_cast<int32_t>(thousandths * 512); }

// Fixture for the race built-ins. Cases place elements in thousandths through pu and build brain
// lines whose numbers are already shifted into position units. The checkpoint and racer tables are
// global, so they are cleared at set-up, at tear-down and on every reset.
class RaceTest : public BuiltinTest {
 protected:
  void SetUp() override {
    BuiltinTest::SetUp();
    ASSERT_TRUE(load_lookup_tables(std::string(VEXOR_KIT_DIR) + "/data/"));
    race_tables_clear();
  }
  void TearDown() override {
    race_tables_clear();
    BuiltinTest::TearDown();
  }
  // Tests that loop over several cases call this between cases; without the extra clear,
  // checkpoints added by one case would still be crossed in the next.
  void reset() override {
    BuiltinTest::reset();
    race_tables_clear();
  }
  void go(const std::vector<std::string>& lines) { run(lines, 0); }
  int32_t result() { return x(0); }
  // Each coordinate is scaled by 512, so placing at 5000 thousandths stores 2,560,000 in the
  // position field.
  void place(int i, int64_t x, int64_t y, int64_t z) {
    el(i).position_x = pu(x);
    el(i).position_y = pu(y);
    el(i).position_z = pu(z);
  }
  // Only x and z reach the brain, because a checkpoint is a line on the ground; add(0, 0, 0,
  // 10000) yields checkpoint_add(0, 0, 0, 5120000). Height limits come separately through
  // height(), maximum first.
  static std::string add(int64_t x1, int64_t z1, int64_t x2, int64_t z2) {
    return "checkpoint_add(" + num(pu(x1)) + ", " + num(pu(z1)) + ", " + num(pu(x2)) + ", " + num(pu(z2)) + ")";
  }
  static std::string height(int64_t y_max, int64_t y_min) {
    return "checkpoint_height_set(" + num(pu(y_max)) + ", " + num(pu(y_min)) + ")";
  }
  // Runs one query on element 0 and gives its result.
  int32_t ask(const std::string& expression) {
    // Nothing is reset first, so the query sees every checkpoint and racer left by earlier go or
    // ask calls.
    go({"x=" + expression});
    return result();
  }
};

TEST_F(RaceTest, ACheckpointIsCrossedWithinTheRadiusOfItsLine) {
  // No case uses INT64_MIN as a coordinate, so it can mark the rows that set no height band.
  constexpr int64_t kNone = INT64_MIN;
  const struct Case {
    const char* what;
    int64_t x1, z1, x2, z2;
    int64_t y_max, y_min;  // kNone: no height set
    int64_t x, y, z;
    int32_t crossing;
  } cases[] = {
      {"along z, inside the radius", 0, 0, 0, 10000, kNone, kNone, 400, 0, 5000, -1},
      {"along z, outside the radius", 0, 0, 0, 10000, kNone, kNone, 600, 0, 5000, 0},
      {"along z, on the other side", 0, 0, 0, 10000, kNone, kNone, -400, 0, 5000, -1},
      {"along z, at the far end", 0, 0, 0, 10000, kNone, kNone, 0, 0, 10000, -1},
      {"along z, past the far end", 0, 0, 0, 10000, kNone, kNone, 0, 0, 10001, 0},
      {"along z, before the first end", 0, 0, 0, 10000, kNone, kNone, 0, 0, -1, 0},
      {"along z, drawn backwards", 0, 10000, 0, 0, kNone, kNone, 400, 0, 5000, -1},
      {"along z, drawn backwards, past its end", 0, 10000, 0, 0, kNone, kNone, 0, 0, 10001, 0},
      {"along x, inside the radius", 2000, 3000, -8000, 3000, kNone, kNone, -7000, 0, 3450, -1},
      {"along x, outside the radius", 2000, 3000, -8000, 3000, kNone, kNone, -7000, 0, 2400, 0},
      {"along x, past the end", 2000, 3000, -8000, 3000, kNone, kNone, 2100, 0, 3000, 0},
      {"diagonal, on its midpoint", 0, 0, 10000, 10000, kNone, kNone, 5000, 0, 5000, -1},
      {"diagonal, just beside it", 0, 0, 10000, 10000, kNone, kNone, 5200, 0, 4800, -1},
      {"diagonal, beyond the radius", 0, 0, 10000, 10000, kNone, kNone, 5500, 0, 4500, 0},
      {"diagonal, past its end", 0, 0, 10000, 10000, kNone, kNone, 10600, 0, 10600, 0},
      {"diagonal, before its start", 0, 0, 10000, 10000, kNone, kNone, -600, 0, -600, 0},
      {"steep diagonal, drawn backwards", 1000, 9000, -1000, -9000, kNone, kNone, 300, 0, 2000, -1},
      {"a point is never crossed", 500, 500, 500, 500, kNone, kNone, 500, 0, 500, 0},
      {"inside the height band", 0, 0, 0, 10000, 2000, -1000, 0, 2000, 5000, -1},
      {"above the height band", 0, 0, 0, 10000, 2000, -1000, 0, 2001, 5000, 0},
      {"below the height band", 0, 0, 0, 10000, 2000, -1000, 0, -1001, 5000, 0},
  };
  for (const Case& c : cases) {
    reset();
    // The radius is set as is, not through pu, and the cases treat it as 500 thousandths: 400 off
    // the line crosses and 600 does not. On the diagonal, (5200, 4800) lies 400/√2 ≈ 283 from the
    // line and crosses, while (5500, 4500) lies about 707 away and does not. The radius neither
    // reaches past the ends (z = 10001 misses) nor widens the height band (y = 2001 misses a
    // maximum of 2000).
    el(1).radius = 500;
    place(1, c.x, c.y, c.z);
    std::vector<std::string> brain = {add(c.x1, c.z1, c.x2, c.z2)};
    if (c.y_max != kNone) brain.push_back(height(c.y_max, c.y_min));
    // The second argument is the checkpoint index; -1 means crossed and 0 not crossed.
    brain.push_back("x=checkpoint(element#1, 0)");
    go(brain);
    EXPECT_EQ(result(), c.crossing) << c.what;
  }
}

TEST_F(RaceTest, HeightBandsBelongToTheLastCheckpointUntilAReset) {
  el(1).radius = 500;
  // At y = 5000 the racer is above a 0..1000 band, so a checkpoint with that band reads 0 and one
  // without it reads -1. The first height() comes before any checkpoint exists and binds to none;
  // the last binds only to the second of two equal checkpoints.
  place(1, 0, 5000, 5000);
  // No checkpoint yet: the band is set nowhere.
  go({height(0, 0), add(0, 0, 0, 10000), add(0, 0, 0, 10000), height(1000, 0),
      "x=checkpoint(element#1, 0)", "y=checkpoint(element#1, 1)"});
  EXPECT_EQ(x(0), -1) << "the first checkpoint keeps no limits";
  EXPECT_EQ(y(0), 0) << "the second has the band";

  // The brain's own checkpoint_reset empties the table here, as the fixture's reset is not called;
  // the one new checkpoint becomes index 0 and index 1 no longer exists.
  go({"checkpoint_reset()", add(0, 0, 0, 10000), "x=checkpoint(element#1, 0)", "y=checkpoint(element#1, 1)"});
  EXPECT_EQ(x(0), -1);
  EXPECT_EQ(y(0), 0) << "the reset removes every checkpoint";
  for (int32_t y : {INT32_MAX, INT32_MIN}) {
    el(1).position_y = y;
    EXPECT_EQ(ask("checkpoint(element#1, 0)"), -1) << "no height limits after a reset, y = " << y;
  }
}

TEST_F(RaceTest, FullTablesTakeNothingMore) {
  // The loop tries 1001 additions with z2 = x*512. The table stops at kMaxCheckpoints, and its
  // last entry holds kMaxCheckpoints - 1, the loop counter itself: the stored value is the
  // argument shifted back down by 9, and later additions were dropped rather than written over it.
  go({"again:", "checkpoint_add(0, 0, 0, x*512)", "x=x+1", "if x<1001", "goto again", "endif"});
  EXPECT_EQ(checkpoint_table().count, kMaxCheckpoints);
  EXPECT_EQ(checkpoint_table().entries[kMaxCheckpoints - 1].z2, kMaxCheckpoints - 1);

  // Every element of the table tries to join; the last one finds no room.
  go({"x=0", "y=0", "again:", "z=race_on(element+y*1024)", "if z=0", "x=x+1", "endif", "y=y+1", "if y<256",
      "goto again", "endif"});
  EXPECT_EQ(result(), kMaxRacers);
  EXPECT_EQ(local(el(0), 2), ref(255)) << "a refused element comes back";
  EXPECT_EQ(ask("race_next_checkpoint(element#255)"), -1);
  EXPECT_EQ(ask("race_next_checkpoint(element#254)"), 0);
}

TEST_F(RaceTest, RacersJoinOnceAndLeaveByTakingTheLastEntrysPlace) {
  // ref(1) with its top bit set; race_on does not accept it as a racer.
  const std::string cloned = num(static_cast<int32_t>(static_cast<uint32_t>(ref(1)) | 0x80000000u));
  EXPECT_EQ(ask("race_on(element#1)"), 0);
  // A refused join returns the reference unchanged, as for the flagged reference and the plain
  // number 12345 below; 0 means a new entry was made.
  EXPECT_EQ(ask("race_on(element#1)"), ref(1)) << "already a racer";
  EXPECT_EQ(ask("race_on(" + cloned + ")"), static_cast<int32_t>(static_cast<uint32_t>(ref(1)) | 0x80000000u));
  EXPECT_EQ(ask("race_on(12345)"), 12345);
  // Joined in the order 1, 2, 3. Removing element 1 moves the last entry, element 3, into slot 0,
  // giving [3, 2]; removing element 4, which never joined, changes nothing.
  go({"race_on(element#2)", "race_on(element#3)", "race_lap_set(element#3, 7)", "race_off(element#1)",
      "race_off(element#4)"});
  ASSERT_EQ(racer_table().count, 2);
  EXPECT_EQ(racer_table().entries[0].element, ref(3));
  EXPECT_EQ(racer_table().entries[1].element, ref(2));
  EXPECT_EQ(ask("race_next_checkpoint(element#1)"), -1);
  // A lap reads one less while the next checkpoint is 0, so the next checkpoint goes to 2 before
  // the lap set to 7 can read back as 7.
  EXPECT_EQ(ask("race_next_checkpoint_set(element#3, 2)"), 0);
  EXPECT_EQ(ask("race_lap(element#3)"), 7) << "lap and next checkpoint moved with the entry";
}

TEST_F(RaceTest, QueriesAndSettersOfRacersAndOthers) {
  go({"race_on(element#1)"});
  const struct {
    const char* expression;
    int32_t result;
  } cases[] = {
      {"race_lap(element#1)", -1},  // next checkpoint 0: before the start line
      {"race_next_checkpoint(element#1)", 0},
      {"race_lap_set(element#1, 3)", 0},
      {"race_lap(element#1)", 2},
      {"race_next_checkpoint_set(element#1, 2)", 0},
      {"race_next_checkpoint(element#1)", 2},
      {"race_lap(element#1)", 3},
      {"race_position(element#1)", 1},
      {"race_lap(element#2)", -1},
      {"race_lap_set(element#2, 3)", -1},
      {"race_next_checkpoint(element#2)", -1},
      {"race_next_checkpoint_set(element#2, 1)", -1},
      {"race_position(element#2)", -1},
  };
  // Rows run in order on shared state: the lap set to 3 reads 2 until the next checkpoint becomes
  // 2. Element 2 never joined, so every query and setter on it gives -1.
  for (const auto& c : cases) EXPECT_EQ(ask(c.expression), c.result) << c.expression;
}

TEST_F(RaceTest, TheRaceUpdateTakesCheckpointsInOrderAndCountsLaps) {
  el(1).radius = 500;
  // Three checkpoints parallel to z from 0 to 10000, at x = 0, 20000 and 40000; at z = 5000 with
  // radius 500 the racer crosses only the one at its own x.
  go({add(0, 0, 0, 10000), add(20000, 0, 20000, 10000), add(40000, 0, 40000, 10000), "race_on(element#1)"});
  const struct {
    int64_t x;  // where the racer stands for the step
    int32_t lap, next;
  } steps[] = {
      {-5000, -1, 0}, {20000, -1, 0},  // out of order: not taken
      {0, 0, 1},      {0, 0, 1},       // a checkpoint is taken once
      {20000, 0, 2},  {40000, 0, 0},   // the last one starts lap 1 ...
      {0, 1, 1},                       // ... which counts from checkpoint 0
  };
  for (size_t i = 0; i < std::size(steps); ++i) {
    place(1, steps[i].x, 0, 5000);
    // Standing on checkpoint 1 while 0 is next takes nothing. Crossing the last checkpoint wraps
    // the next one to 0 while the lap still reads 0; the lap reads 1 only once checkpoint 0 is
    // crossed again.
    race_update();
    EXPECT_EQ(ask("race_lap(element#1)"), steps[i].lap) << i;
    EXPECT_EQ(ask("race_next_checkpoint(element#1)"), steps[i].next) << i;
  }
}

TEST_F(RaceTest, RankGoesByLapThenCheckpointThenDistance) {
  // Checkpoint 0 is centred on the origin, checkpoint 1 far away.
  go({add(-1000, 0, 1000, 0), add(90000, 90000, 90000, 99000), "race_on(element#1)", "race_on(element#2)",
      "race_on(element#3)"});
  const struct Case {
    const char* what;
    int64_t z1, x2, z2, x3;   // racer 1 at (0, z1), racer 2 at (x2, z2), racer 3 at (x3, 0)
    int32_t lap2, next2;      // racer 2's standing; the others are on lap 0 at checkpoint 0
    int32_t rank1, rank2, rank3;
  } cases[] = {
      {"nearer ranks higher", 10000, 0, 20000, 30000, 0, 0, 1, 2, 3},
      {"equal distances share a rank", 10000, 10000, 0, 10000, 0, 0, 1, 1, 1},
      {"a higher lap ranks first", 10000, 0, 50000, 30000, 1, 0, 2, 1, 3},
      {"a later checkpoint ranks first", 10000, 0, 50000, 30000, 0, 1, 2, 1, 3},
      {"on the same lap, distance decides", 20000, 0, -10000, -15000, 0, 0, 3, 1, 2},
  };
  // Racers are not reset between rows, so each row sets racer 2's lap and next checkpoint itself.
  // Distance is taken from the centre of the next checkpoint: (10000, 0) is 9000 from the end of
  // checkpoint 0's line but 10000 from the origin, as is (0, 10000), so they share a rank. In the
  // last row, distances 20000, 10000 and 15000 give ranks 3, 1 and 2.
  for (const Case& c : cases) {
    place(1, 0, 0, c.z1);
    place(2, c.x2, 0, c.z2);
    place(3, c.x3, 0, 0);
    go({"race_lap_set(element#2, " + num(c.lap2) + ")", "race_next_checkpoint_set(element#2, " + num(c.next2) + ")"});
    EXPECT_EQ(ask("race_position(element#1)"), c.rank1) << c.what;
    EXPECT_EQ(ask("race_position(element#2)"), c.rank2) << c.what;
    EXPECT_EQ(ask("race_position(element#3)"), c.rank3) << c.what;
  }
}

}  // namespace
}  // namespace vexor::test
