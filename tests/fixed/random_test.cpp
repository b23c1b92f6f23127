/*
 * Tests the random draw that reads 32-bit words from the kit's random table. The fixture loads the
 * kit tables, then resets the random state before and after each test, so every test starts with
 * the cursor at 0. Each draw takes the word at the cursor, adds the poll counter n as n + (n <<
 * 16), shifts right by one and, if the result falls outside lo..hi, folds it in by modulo. The
 * cursor steps through offsets 1 to 1996 and then wraps. The built-in swaps reversed bounds before
 * calling the primitive.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

#include "builtins/math_builtins.h"
#include "fixed/random.h"
#include "core/arena.h"
#include "kit_tables.h"

namespace vexor {
namespace {

class RandomTest : public testing_support::KitTablesTest {
 protected:
  void SetUp() override {
    KitTablesTest::SetUp();
    random_state_reset();
  }
  // Resetting again on the way out keeps a moved cursor from reaching the next test.
  void TearDown() override { random_state_reset(); }

  int32_t random(int32_t lo, int32_t hi) { return builtin_random(lo, hi, 0, 0, 0, 0); }
};

TEST_F(RandomTest, KitTableLooksRandom) {
  // Counts distinct byte values: more than 240 of the 256 possible must occur.
  std::set<uint8_t> values(arena().random_table, arena().random_table + kRandomTableBytes);
  EXPECT_GT(values.size(), 240u);
}

TEST_F(RandomTest, EqualOrEmptyRangeGivesLowWithoutDrawing) {
  const struct {
    int32_t lo, hi, out;
  } cases[] = {{7, 7, 7}, {-3, -3, -3}, {INT32_MAX, INT32_MAX, INT32_MAX}};
  for (const auto& c : cases) {
    EXPECT_EQ(random(c.lo, c.hi), c.out);
    EXPECT_EQ(random_state().cursor, 0);
  }
  // The primitive takes lo >= hi as "give lo"; only the built-in swaps.
  EXPECT_EQ(random_in_range(10, 1), 10);
  EXPECT_EQ(random_state().cursor, 0);
}

TEST_F(RandomTest, SwappedBoundsBehaveAsOrdered) {
  std::vector<int32_t> ordered, swapped;
  for (int n = 0; n < 500; ++n) {
    poll_counter_advance();
    ordered.push_back(random(1, 10));
  }
  // Restarts the cursor so the swapped loop reads the same table words after the same poll
  // advances.
  random_state_reset();
  for (int n = 0; n < 500; ++n) {
    poll_counter_advance();
    swapped.push_back(random(10, 1));
  }
  EXPECT_EQ(ordered, swapped);
  EXPECT_EQ(std::set<int32_t>(ordered.begin(), ordered.end()).size(), 10u);  // every value reached
}

TEST_F(RandomTest, DrawFollowsTheTableWordAndPollCounter) {
  // Word at offset 1 = 0x04030201; n + (n << 16) for n = 3 is 0x00030003.
  uint8_t* t = arena().random_table;
  const uint8_t bytes[] = {0xFF, 0x01, 0x02, 0x03, 0x04, 0xF0};
  // Offset 0 is never read because the first draw moves the cursor to 1, so 0xFF there is filler.
  std::memcpy(t, bytes, sizeof bytes);
  input_poll_counter() = 3;
  // r = 0x04060204 >> 1 = 0x02030102, inside the range: returned as is.
  EXPECT_EQ(random_in_range(0, INT32_MAX), 0x02030102);
  EXPECT_EQ(random_state().cursor, 1);
  // Next word 0xF0040302 at offset 2; r = 0xF0070305 >> 1 = 0x78038182.
  // Outside -5..5: -5 + (0x78038182 + 5) mod 11.
  EXPECT_EQ(random_in_range(-5, 5), -5 + static_cast<int32_t>((0x78038182LL + 5) % 11));
}

TEST_F(RandomTest, CursorRunsOverOffsetsOneTo1996) {
  for (int n = 1; n <= 1996; ++n) {
    random_in_range(0, 100);
    ASSERT_EQ(random_state().cursor, n);
  }
  random_in_range(0, 100);
  // After 1996 draws the cursor wraps back to 1, not 0.
  EXPECT_EQ(random_state().cursor, 1);
}

TEST_F(RandomTest, StaysInRangeAndRepeatsForTheSamePolls) {
  const struct {
    int32_t lo, hi;
  } ranges[] = {{0, 1}, {1, 6}, {-100, 100}, {-1000000, -999990}, {INT32_MIN, INT32_MAX},
                {INT32_MIN, INT32_MIN + 2}, {1 << 30, INT32_MAX}, {0, 2000000000}};
  std::vector<int32_t> first;
  for (int pass = 0; pass < 2; ++pass) {
    random_state_reset();
    std::vector<int32_t> draws;
    uint32_t polls = 0x1234;
    for (int n = 0; n < 20000; ++n) {
      // An irregular poll pattern, the same in both passes.
      polls = polls * 1103515245u + 12345u;
      // The top three bits give 0 to 7 advances before each round of draws.
      for (uint32_t k = polls >> 29; k > 0; --k) poll_counter_advance();
      for (const auto& r : ranges) {
        int32_t v = random_in_range(r.lo, r.hi);
        ASSERT_GE(v, r.lo);
        ASSERT_LE(v, r.hi);
        draws.push_back(v);
      }
    }
    if (pass == 0) first = draws;
    else EXPECT_EQ(draws, first);
  }
}

}  // namespace
}  // namespace vexor
