// Math and time built-ins run through compiled brains: integer helpers,
// distances and headings between elements, the step pulse and the date.
#include <gtest/gtest.h>

#include <climits>

#include "builtin_fixture.h"
#include "builtins/math_time.h"
#include "fixed/lookup_tables.h"
#include "core/arena.h"
#include "core/run_state.h"

namespace vexor::test {
namespace {

// Brains here run on el(1), so element#1 names el(2) and element#2 names el(3), as the area and
// position set-up below shows; x, y and z are that element's locals 0, 1 and 2.
class MathTimeTest : public BuiltinTest {
 protected:
  // Puts the system clock back and zeroes the step counter, so a date source or step left by one
  // test does not reach the next.
  void TearDown() override {
    date_time_source_set(nullptr);
    run_state().step_counter = 0;
    BuiltinTest::TearDown();
  }
  // Runs a one-line brain that stores the expression in x and returns x.
  int32_t eval(const std::string& expression) {
    run({"x=" + expression});
    return x();
  }
};

TEST_F(MathTimeTest, IntegerHelpers) {
  struct Case {
    std::string expression;
    int32_t result;
  } cases[] = {
      {"divide(-7, 2)", -3},
      {"divide(7, -2)", -3},
      {"divide(5, 0)", INT_MAX},
      {"divide(-5, 0)", INT_MAX},
      {"divide(z, -1)", INT_MIN},  // z holds the most negative value
      {"limit(10, 0, 10)", 10},
      {"limit(-1, 0, 10)", 0},
      {"limit(9, 0, 10)", 9},
      {"limit(11, 0, 10)", 10},
      {"limit(5, 8, 2)", 8},  // v < lo is tested before v >= hi
      {"limit(9, 8, 2)", 2},
      {"limit(1, 8, 2)", 8},
      {"between(5, 5, 5)", -1},
      {"between(5, 6, 4)", 0},
      {"between(4, 5, 9)", 0},
      {"between(9, 5, 9)", -1},
      {"between(10, 5, 9)", 0},
      {"wrap(7, 3, 3)", 3},
      {"wrap(7, 5, 3)", 3},
      {"wrap(-10, 0, 9)", 0},
      {"wrap(10, 0, 9)", 0},
      {"wrap(23, 0, 9)", 3},
      {"wrap(-1, 0, 9)", 9},
      {"wrap(9, 0, 9)", 9},
      {"wrap(-11, 0, 9)", 9},
      {"wrap(1, 5, 7)", 7},
      {"wrap(z, -5, 5)", -2},
      {"wrap(2147483647, -2147483647, 2147483646)", -2147483647},
      {"abs(-5)", 5},
      {"absolute_value(-5)", 5},
      {"abs(z)", INT_MIN},
      {"abs(7)", 7},
      {"multiply(65536, 65536)", 0},
      {"multiply(-3, 7)", -21},
      {"sum(2147483647, 1)", INT_MIN},
      {"subtract(z, 1)", INT_MAX},
      {"subtract(3, 10)", -7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expression);
    // z is set to the most negative value before every case, because divide(z, -1), abs(z),
    // wrap(z, ...) and subtract(z, 1) read it.
    local(el(1), 2) = INT_MIN;
    EXPECT_EQ(eval(c.expression), c.result);
  }
}

// The wrap case above, computed independently: lo + the non-negative
// remainder of (v - lo) by the span.
TEST_F(MathTimeTest, WrapMatchesTheModuloDefinition) {
  // Each span runs from lo to hi = lo + span - 1 inclusive; span 1 makes lo and hi equal, and the
  // expected value is then hi.
  for (int64_t lo : {-5LL, -100LL, 0LL, 7LL}) {
    for (int64_t span : {1LL, 2LL, 11LL, 1000LL}) {
      int64_t hi = lo + span - 1;
      for (int64_t v : {-2147483648LL, -1000LL, -1LL, 0LL, 5LL, 999LL, 2147483647LL}) {
        SCOPED_TRACE(std::to_string(v) + " " + std::to_string(lo) + ".." + std::to_string(hi));
        // Worked in 64 bits so v - lo cannot overflow. For v = -1, lo = 0, span 11: (-1 % 11 + 11)
        // % 11 = 10, the top of 0..10.
        int64_t expected = span == 1 ? hi : lo + (((v - lo) % span) + span) % span;
        // The value goes in through y, so that INT_MIN reaches the built-in like any other value.
        local(el(1), 1) = static_cast<int32_t>(v);
        run({"x=wrap(y, " + num(lo) + ", " + num(hi) + ")"});
        EXPECT_EQ(x(), expected);
      }
    }
  }
}

TEST_F(MathTimeTest, DimensionAbsReadsTheAreaInPositionUnits) {
  const int32_t area[6] = {-250, 250, -1, 1000, -1000, 3};
  for (int i = 0; i < 6; ++i) el(2).area[i] = area[i];
  for (int k = 1; k <= 6; ++k) {
    SCOPED_TRACE(k);
    // Index k reads area[k - 1] in thousandths and scales it by 512 into position units, so
    // area[0] = -250 gives 128000.
    EXPECT_EQ(eval("dimension_abs(element#1, " + num(k) + ")"), std::abs(area[k - 1]) * 512);
  }
  // Index 241 reaches integer 255 of the record, |-2| × 512 = 1024; 242 and -15 fall outside the
  // record and give 0.
  el(2).ints()[255] = -2;
  EXPECT_EQ(eval("dimension_abs(element#1, 241)"), 1024);  // integer 255
  EXPECT_EQ(eval("dimension_abs(element#1, 242)"), 0);     // past the record
  EXPECT_EQ(eval("dimension_abs(element#1, -15)"), 0);     // before it
}

TEST_F(MathTimeTest, DistancesBetweenElements) {
  struct Case {
    const char* what;
    int32_t ax, ay, az, bx, by, bz;
    int32_t distance, distance_xz;
  } cases[] = {
      {"3-4-5 along x and z", 0, 0, 0, 3 * 512000, 0, 4 * 512000, 5 * 512000, 5 * 512000},
      {"height counts only in 3D", 0, 0, 0, 0, 2 * 512000, 0, 2 * 512000, 0},
      {"same place", 700, 700, 700, 700, 700, 700, 0, 0},
      // Thousandths: (1, 1) gives sqrt(2) = 1.41 → 1.
      {"rounded to a thousandth", 0, 0, 0, 512, 0, 512, 512, 512},
      // (1, 1, 1) → sqrt(3) = 1.73 → 2.
      {"rounded up", 0, 0, 0, 512, 512, 512, 1024, 512},
      // Differences wrap in 32 bits before the shift: a - b is 1 one way
      // round (shifted to 0) and -1 the other (shifted to -1).
      {"differences wrap in 32 bits", INT_MIN, 0, 0, INT_MAX, 0, 0, 0, 512},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    el(2).position_x = c.ax, el(2).position_y = c.ay, el(2).position_z = c.az;
    el(3).position_x = c.bx, el(3).position_y = c.by, el(3).position_z = c.bz;
    // distance_xz takes the elements in the other order, so in the wrapping case distance sees a
    // difference of 1 (shifted to 0) and distance_xz sees -1 (shifted to -1), which rounds to one
    // thousandth.
    run({"x=distance(element#1, element#2)", "y=distance_xz(element#2, element#1)"});
    EXPECT_EQ(x(), c.distance);
    EXPECT_EQ(y(), c.distance_xz);
  }
}

class DirectionTest : public MathTimeTest {
 protected:
  // Loads the kit's lookup tables before each direction test; if the load fails, the test stops in
  // SetUp.
  void SetUp() override {
    MathTimeTest::SetUp();
    ASSERT_TRUE(load_lookup_tables(std::string(VEXOR_KIT_DIR) + "/data/"));
  }
};

TEST_F(DirectionTest, DirectionXzFacesTheOtherElement) {
  struct Case {
    const char* what;
    int32_t dx, dz;  // world units from element#1 to element#2
    // 0 faces +z, 46080 is a quarter turn and 92160 a half turn; a target on +x gives a negative
    // heading, so at 45 degrees toward +x +z it is -23040.
    int32_t heading;
  } cases[] = {
      {"ahead on +z", 0, 5, 0},
      {"on +x", 5, 0, -46080},
      {"on -x", -5, 0, 46080},
      {"on -z", 0, -5, 92160},
      {"on +x +z at 45 degrees", 3, 3, -23040},
      {"on -x -z at 45 degrees", -3, -3, 69120},
      {"same place, other element", 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The elements sit away from the origin, so only the difference between their positions sets
    // the heading.
    el(2).position_x = 1000000, el(2).position_z = -2000000;
    el(3).position_x = 1000000 + c.dx * 512000, el(3).position_z = -2000000 + c.dz * 512000;
    run({"x=direction_xz(element#1, element#2)"});
    EXPECT_EQ(x(), c.heading);
  }
  el(3).position_x = el(2).position_x + 512000;
  // An element facing itself gives 0, even though el(3) has moved.
  run({"x=direction_xz(element#1, element#1)"});
  EXPECT_EQ(x(), 0);
}

TEST_F(MathTimeTest, EveryTicsPulsesDuringTheFirstSteps) {
  // Compiled once; each step sets the counter and runs the same brain again.
  ASSERT_TRUE(rig_.compile({"var x", "var y", "x=every_tics(4, 100)", "y=every_tics(3, 10)"})) << rig_.error();
  for (int64_t step = 0; step < 120; ++step) {
    SCOPED_TRACE(step);
    run_state().step_counter = step;
    rig_.run(el(1));
    // every_tics(4, 100) is expected on steps 0, 4, 8, …, 96 and never from step 100 on.
    EXPECT_EQ(x(), step < 100 && step % 4 == 0 ? -1 : 0);
    // p = 3: true whenever the step has no bit in common with 2.
    EXPECT_EQ(y(), step < 10 && (step & 2) == 0 ? -1 : 0);
  }
  // m is compared unsigned: a negative m never ends the pulses.
  run_state().step_counter = 1000;
  // -1 read unsigned is the largest count, and 1000 is a multiple of 8, so step 1000 still pulses.
  EXPECT_EQ(eval("every_tics(8, -1)"), -1);
}

// Every date is the last second of a year; only the two-digit year changes between cases.
LocalDateTime date_of(int year2) {
  LocalDateTime d;
  d.year2 = year2;
  d.month = 12;
  d.day = 31;
  d.hour = 23;
  d.minute = 59;
  d.second = 58;
  return d;
}

TEST_F(MathTimeTest, DateAndTimeFromTheSystemClock) {
  struct Case {
    // A plain function pointer, so the cases use lambdas without captures.
    LocalDateTime (*source)();
    int32_t year;
  } cases[] = {
      {[] { return date_of(49); }, 2049},
      {[] { return date_of(50); }, 1950},
      {[] { return date_of(0); }, 2000},
      {[] { return date_of(99); }, 1999},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.year);
    date_time_source_set(c.source);
    run({"x=year()", "y=month()*10000+day()*100+hour()", "z=minute()*100+second()"});
    EXPECT_EQ(x(), c.year);
    // 12 × 10000 + 31 × 100 + 23 gives 123123.
    EXPECT_EQ(y(), 123123);
    EXPECT_EQ(local(el(1), 2), 5958);
  }
  // The system's own clock gives a plausible date.
  date_time_source_set(nullptr);
  run({"x=year()", "y=month()"});
  // With the real clock, only ranges can be checked.
  EXPECT_GE(x(), 2000);
  EXPECT_GE(y(), 1);
  EXPECT_LE(y(), 12);
}

}  // namespace
}  // namespace vexor::test
