// Motion built-ins (forces, speed, steering, following) run through compiled
// brains on the data kit's tables. Rotations are checked against a small
// model of the table rotation written here from the pair-rotation rule.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "builtin_fixture.h"
#include "fixed/lookup_tables.h"
#include "fixed/trig.h"
#include "core/arena.h"
#include "core/run_state.h"
#include "world/element_types.h"
#include "world/references.h"

namespace vexor::test {
namespace {

// Three 32-bit components with member-wise ==, so a whole position, velocity, rotation or spin can
// be compared in one EXPECT_EQ.
struct Triple {
  int32_t x, y, z;
  bool operator==(const Triple&) const = default;
};
// googletest finds this printer by argument-dependent lookup and uses it to show a Triple in
// failure messages as (x, y, z) rather than as raw bytes.
void PrintTo(const Triple& t, std::ostream* os) { *os << "(" << t.x << ", " << t.y << ", " << t.z << ")"; }

Triple velocity(const ElementRecord& e) { return {e.velocity_x, e.velocity_y, e.velocity_z}; }

// Fixture for the motion built-ins: loads the lookup tables before each test, runs brain lines on
// element 0 and reads back element records and brain results.
class MotionTest : public BuiltinTest {
 protected:
  void SetUp() override {
    BuiltinTest::SetUp();
    // Every test here relies on the tables, including atan_steps and the sine tables that
    // model_rotate reads; ASSERT_TRUE ends the test before any brain runs if loading fails.
    ASSERT_TRUE(load_lookup_tables(std::string(VEXOR_KIT_DIR) + "/data/"));
  }
  void TearDown() override {
    // The oscillate test writes the step counter on run_state(); clearing it here keeps that value
    // from reaching later tests.
    run_state().step_counter = 0;
    BuiltinTest::TearDown();
  }
  // Brains run on element 0, so that element#n names element n.
  void go(const std::vector<std::string>& lines) { run(lines, 0); }
  // The value a brain line stored with "x=..."; y(0) and third() read what "y=" and "z=" stored,
  // as the speed queries show.
  int32_t result() { return x(0); }
  int32_t third() { return local(el(0), 2); }
  // Element#1's velocity after `call`, from `before` on fresh records.
  Triple velocity_after(const std::string& call, const Triple& before) {
    // Starts from reset records so earlier cases leave no velocity, position or rotation behind;
    // only element#1's velocity is then set.
    reset();
    set_velocity(1, before.x, before.y, before.z);
    go({call});
    return velocity(el(1));
  }
};

Triple position(const ElementRecord& e) { return {e.position_x, e.position_y, e.position_z}; }
Triple rotation(const ElementRecord& e) { return {e.rotation_x, e.rotation_y, e.rotation_z}; }
Triple spin(const ElementRecord& e) { return {e.spin_x, e.spin_y, e.spin_z}; }

// Independent model of the table rotation of a pair by an angle.
void model_rotate(int32_t& p, int32_t& q, int64_t a) {
  // A full turn is 184320 steps. C++ % keeps the sign of the dividend, so -46080 stays -46080 here
  // and the next line moves it to 138240.
  int64_t w = a % 184320;
  if (w < 0) w += 184320;
  // The low 6 bits are dropped, leaving 2880 table entries per turn: 46080, a quarter turn,
  // becomes index 720, and angles 0 to 63 all give index 0.
  int i = static_cast<int>(w >> 6);
  // Index 0 leaves the pair exactly as it was instead of multiplying it by table values.
  if (i == 0) return;
  // The entry 720 further on, a quarter turn ahead, serves as the cosine, so indices up to 3599
  // are read; both are held in 64 bits so the products with 32-bit components cannot overflow.
  int64_t s = arena().sine_table32[i], c = arena().sine_table32[i + 720];
  // The usual rotation of (p, q); each product is shifted down by 15 on its own, which floors it,
  // before the two are combined. The new values go to temporaries because nq still needs the old
  // p.
  int32_t np = static_cast<int32_t>((c * p >> 15) - (s * q >> 15));
  int32_t nq = static_cast<int32_t>((s * p >> 15) + (c * q >> 15));
  p = np;
  q = nq;
}

// A reference that is not an element: bit 31 set.
std::string cloned(int32_t reference) { return num(static_cast<int32_t>(static_cast<uint32_t>(reference) | 0x80000000u)); }

// friction scales by k/512: 512 keeps every component, 256 halves it with truncation toward zero
// (-3 becomes -1, not -2), and a negative k also flips the sign. The suffixes pick the components
// touched: xz and y for velocity, xr, yr and zr for one spin component each.
TEST_F(MotionTest, FrictionTruncatesTowardZero) {
  struct Case {
    const char* call;  // on element#1
    Triple velocity, spin;
    Triple velocity_after, spin_after;
  } cases[] = {
      {"friction(element#1, 512)", {-3, 7, 1000}, {5, 5, 5}, {-3, 7, 1000}, {5, 5, 5}},
      {"friction(element#1, 256)", {-3, 3, -1}, {5, 5, 5}, {-1, 1, 0}, {5, 5, 5}},
      {"friction(element#1, -256)", {3, -3, 1024}, {0, 0, 0}, {-1, 1, -512}, {0, 0, 0}},
      {"friction_xz(element#1, 256)", {-3, -3, -5}, {0, 0, 0}, {-1, -3, -2}, {0, 0, 0}},
      {"friction_y(element#1, 0)", {9, -9, 9}, {0, 0, 0}, {9, 0, 9}, {0, 0, 0}},
      {"friction_xr(element#1, 256)", {0, 0, 0}, {-3, -3, -3}, {0, 0, 0}, {-1, -3, -3}},
      {"friction_yr(element#1, 128)", {0, 0, 0}, {-7, 1000, 7}, {0, 0, 0}, {-7, 250, 7}},
      {"friction_zr(element#1, 256)", {0, 0, 0}, {3, 3, -3}, {0, 0, 0}, {3, 3, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    reset();
    set_velocity(1, c.velocity.x, c.velocity.y, c.velocity.z);
    // The first cases give nonzero spin, so the spin check shows that velocity friction leaves
    // spin alone.
    el(1).spin_x = c.spin.x, el(1).spin_y = c.spin.y, el(1).spin_z = c.spin.z;
    go({c.call});
    EXPECT_EQ(velocity(el(1)), c.velocity_after);
    EXPECT_EQ(spin(el(1)), c.spin_after);
  }
}

// With s = v >> 12 per handled component, d = s² × k / 8192 + 10 is taken off when s ≥ 0 and added
// when s < 0: 409600 gives s = 100 and 409600 - 10010 = 399590. At rest s = 0 counts as
// non-negative, so each handled component goes to -10. Because >> floors, -1 gives s = -1 and d =
// 11, so -1 becomes 10. At |s| = 65536 the square no longer fits in 32 bits and the handled
// components are halved instead.
TEST_F(MotionTest, DragIsQuadraticAndHalvesWhenTheSquareOverflows) {
  struct Case {
    const char* what;
    const char* call;
    Triple before, after;
  } cases[] = {
      {"at rest every component moves to -10", "drag(element#1, 8192)", {0, 0, 0}, {-10, -10, -10}},
      {"at rest, horizontal only", "drag_xz(element#1, 8192)", {0, 0, 0}, {-10, 0, -10}},
      {"at rest, vertical only", "drag_y(element#1, 8192)", {0, 0, 0}, {0, -10, 0}},
      {"k 0 still subtracts 10", "drag(element#1, 0)", {409600, 5, 0}, {409590, -5, -10}},
      // s = 100: d = 100² × 8192 / 8192 + 10.
      {"moving forward and backward", "drag(element#1, 8192)", {409600, -409600, 4095}, {399590, -399590, 4085}},
      {"small negative speeds round s down to -1", "drag_y(element#1, 8192)", {0, -1, 0}, {0, 10, 0}},
      // |s| = 65536: every handled component halved, the first keeping its drag.
      {"overflow halves every handled component", "drag(element#1, 8192)", {409600, 268435456, 9},
       {199795, 134217728, 4}},
      {"overflow of a component not handled is ignored", "drag_y(element#1, 8192)", {268435456, 0, 0},
       {268435456, -10, 0}},
      {"negative overflow", "drag_xz(element#1, 8192)", {-268435456, 7, 21}, {-134217728, 7, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // velocity_after resets and sets element#1's velocity, so each case starts only from its own
    // before value.
    EXPECT_EQ(velocity_after(c.call, c.before), c.after);
  }
}

// Each handled component moves by diff × k / m, where m is the largest absolute difference among
// the handled axes: (1000, -500, 333) with k 50 adds 50, -25 and 16. In the extreme case the
// difference -2147483648 has no 32-bit absolute value, and -2147483648 × 2147483647 / 2147483648
// gives -2147483647.
TEST_F(MotionTest, AttractScalesTheDifferenceByTheLargestAxis) {
  struct Case {
    const char* what;
    std::string call;    // e is element#1 at the origin, target element#2
    Triple target;       // element#2's position
    Triple after;        // element#1's velocity, from (1, 2, 3)
  } cases[] = {
      {"same position does nothing", "attract(element#1, element#2, 50)", {0, 0, 0}, {1, 2, 3}},
      {"toward itself does nothing", "attract(element#1, element#1, 50)", {0, 0, 0}, {1, 2, 3}},
      {"1000 away on x", "attract(element#1, element#2, 50)", {1000, 0, 0}, {51, 2, 3}},
      {"per axis, truncating", "attract(element#1, element#2, 50)", {1000, -500, 333}, {51, -23, 19}},
      {"horizontal ignores y", "attract_xz(element#1, element#2, 10)", {100, 100000, -50}, {11, 2, -2}},
      {"horizontal with only y apart does nothing", "attract_xz(element#1, element#2, 10)", {0, 900, 0}, {1, 2, 3}},
      {"vertical", "attract_y(element#1, element#2, 7)", {5000, -300, 0}, {1, -5, 3}},
      {"toward a point", "attract_point(element#1, 0, 0, -2000, 9)", {0, 0, 0}, {1, 2, -6}},
      {"extreme differences do not overflow", "attract(element#1, element#2, 2147483647)",
       {-2147483647 - 1, 0, 0}, {-2147483646, 2, 3}},
      {"target not an element", "attract(element#1, " + cloned(element_ref(2)) + ", 50)", {1000, 0, 0}, {1, 2, 3}},
      {"target unaligned", "attract(element#1, " + num(element_ref(2) + 4) + ", 50)", {1000, 0, 0}, {1, 2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reset();
    set_velocity(1, 1, 2, 3);
    set_position(2, c.target.x, c.target.y, c.target.z);
    go({c.call});
    EXPECT_EQ(velocity(el(1)), c.after);
  }
}

// The spin on the named axis moves by k the shorter way round: rotation minus target, wrapped into
// a half turn either side, takes k off when zero or more and adds k otherwise. Rotation 0 against
// target 100000 differs by -100000, past the half turn of 92160, so it wraps to +84320 and the
// spin drops to 93.
TEST_F(MotionTest, AttractRotationSpinsTheShortWay) {
  struct Case {
    const char* what;
    const char* call;
    int32_t rotation;  // on the named axis
    int axis;
    int32_t spin_after;  // from 100
  } cases[] = {
      {"equal angles count as non-negative", "attract_yr(element#1, 5000, 7)", 5000, 1, 93},
      {"equal after wrapping", "attract_yr(element#1, 184319, 7)", -1, 1, 93},
      {"target ahead", "attract_xr(element#1, 2000, 7)", 1000, 0, 107},
      {"target behind", "attract_zr(element#1, 1000, 7)", 2000, 2, 93},
      {"more than half a turn reverses", "attract_yr(element#1, 100000, 7)", 0, 1, 93},
      {"more than half a turn the other way", "attract_xr(element#1, 0, 7)", 100000, 0, 107},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reset();
    (&el(1).rotation_x)[c.axis] = c.rotation;
    // All three spins start at 100 so the loop below can show that only the named axis changed.
    el(1).spin_x = el(1).spin_y = el(1).spin_z = 100;
    go({c.call});
    for (int axis = 0; axis < 3; ++axis) {
      // Indexes spin_x, spin_y and spin_z as three consecutive fields, as the case setup does for
      // rotation.
      EXPECT_EQ((&el(1).spin_x)[axis], axis == c.axis ? c.spin_after : 100) << "axis " << axis;
    }
  }
}

// Element#1 faces -x at heading 46080, a quarter of the 184320-step turn; element#2 is a copy, so
// the full-precision thrust and the 8-bit-table thrust_xz start from the same heading and
// velocity.
TEST_F(MotionTest, PushesAlongTheHeading) {
  reset();
  el(1).rotation_y = 46080;  // faces -x
  set_velocity(1, 10, 20, 30);
  el(2) = el(1);
  el(3).rotation_y = 0;
  el(4).rotation_y = 46080;
  go({"gravity(element#3, 1, -2, 3)", "thrust(element#1, 512000)", "thrust_xz(element#2, 128)",
       "speed_xz_set(element#4, 128)", "velocity_set_xz(element#5, 256)"});
  // Element#3 starts at rest, so gravity's addition shows as exactly (1, -2, 3).
  EXPECT_EQ(velocity(el(3)), (Triple{1, -2, 3}));
  int32_t px = 0, pz = 512000;
  model_rotate(px, pz, 46080);
  // thrust adds the forward vector (0, 0, 512000) turned by the heading to x and z, leaving y.
  EXPECT_EQ(velocity(el(1)), (Triple{10 + px, 20, 30 + pz}));
  // Confirms the quarter turn points the push almost wholly along -x.
  EXPECT_LT(px, -511000);
  // Whole degree 90: column 1 holds -127 sin, row 180 column 255 holds 127 cos.
  int32_t bx = static_cast<int8_t>(arena().sine_table8[90 * 256 + 1]);
  int32_t bz = static_cast<int8_t>(arena().sine_table8[180 * 256 + 255]);
  // thrust_xz scales each table value by amount >> 7, so 128 adds the table values unchanged.
  EXPECT_EQ(velocity(el(2)), (Triple{10 + (bx * 128 >> 7), 20, 30 + (bz * 128 >> 7)}));
  // speed_xz_set writes the horizontal velocity rather than adding; element#4 starts at rest, so
  // 128 again gives the raw values.
  EXPECT_EQ(velocity(el(4)), (Triple{bx, 0, bz}));
  int32_t b0x = static_cast<int8_t>(arena().sine_table8[1]);
  int32_t b0z = static_cast<int8_t>(arena().sine_table8[90 * 256 + 255]);
  // Element#5 is unrotated, so degree 0 picks row 0 and row 90; 256 doubles each value.
  EXPECT_EQ(velocity(el(5)), (Triple{b0x * 2, 0, b0z * 2}));
  // Checks that the value used for the unrotated forward direction is near the table's full size.
  EXPECT_GT(b0z, 120);
}

// velocity and velocity_xz shift each component down by 9 before taking the length, so (1536,
// 6144, 2048) becomes (3, 12, 4) with length 13, and 5 horizontally; 511 on every axis shifts to
// 0, and (1, 0, 1) gives sqrt 2 as 1. speed_lz returns the forward component unshifted, which is z
// for heading 0.
TEST_F(MotionTest, SpeedQueries) {
  struct Case {
    Triple v;
    int32_t rotation_y;
    int32_t velocity, velocity_xz, speed_lz;
  } cases[] = {
      {{3 * 512, 12 * 512, 4 * 512}, 0, 13, 5, 4 * 512},
      {{0, 0, 0}, 0, 0, 0, 0},
      {{-3 * 512, 0, -4 * 512}, 0, 5, 5, -4 * 512},
      // Below one thousandth per axis counts as nothing.
      {{511, 511, 511}, 0, 0, 0, 511},
      // Ties round to even: sqrt(0.25 + ...) is not a tie; 1 and 1 give 1.414 → 1.
      {{512, 0, 512}, 0, 1, 1, 512},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.v.x);
    reset();
    set_velocity(1, c.v.x, c.v.y, c.v.z);
    el(1).rotation_y = c.rotation_y;
    go({"x=velocity(element#1)", "y=velocity_xz(element#1)", "z=speed_lz(element#1)"});
    EXPECT_EQ(result(), c.velocity);
    EXPECT_EQ(y(0), c.velocity_xz);
    EXPECT_EQ(third(), c.speed_lz);
    // The records are not reset, so these read the same velocity; speed and speed_xz are the
    // shifted lengths moved back up by 9 bits, so the bits dropped before the length stay lost.
    go({"x=speed(element#1)", "y=speed_xz(element#1)"});
    EXPECT_EQ(result(), c.velocity << 9);
    EXPECT_EQ(y(0), c.velocity_xz << 9);
  }
}

// speed_lz turns the velocity back by the heading (the model uses -46080) and reads z, so moving
// the way the element faces gives a large positive forward speed.
TEST_F(MotionTest, ForwardSpeedOfATurnedElement) {
  reset();
  el(1).rotation_y = 46080;
  set_velocity(1, -512000, 0, 0);  // moving the way it faces
  go({"x=speed_lz(element#1)"});
  int32_t lx = -512000, lz = 0;
  model_rotate(lx, lz, -46080);
  EXPECT_EQ(result(), lz);
  EXPECT_GT(result(), 511000);
}

// For an unrotated element speed_set and velocity_set replace the whole velocity with (0, 0,
// value). speed_xz_limit measures the horizontal speed from components shifted down by 9: (153600,
// 204800) gives (300, 400), length 500. Above the max it scales x and z by max / (500 × 512), one
// half for 128000, leaving y; a max below 512 or a negative max leaves the velocity alone.
TEST_F(MotionTest, SpeedSetAndLimit) {
  struct Case {
    const char* what;
    const char* call;
    Triple before, after;
  } cases[] = {
      {"speed_set unrotated", "speed_set(element#1, 777)", {5, 6, 7}, {0, 0, 777}},
      {"velocity_set is the same", "velocity_set(element#1, -9)", {5, 6, 7}, {0, 0, -9}},
      {"limit scales to max", "speed_xz_limit(element#1, 128000)", {153600, 11, 204800}, {76800, 11, 102400}},
      {"limit under max", "speed_xz_limit(element#1, 400000)", {153600, 11, 204800}, {153600, 11, 204800}},
      {"limit below one thousandth", "speed_xz_limit(element#1, 511)", {153600, 11, 204800}, {153600, 11, 204800}},
      {"limit of a negative max", "speed_xz_limit(element#1, -5120)", {153600, 11, 204800}, {153600, 11, 204800}},
      // Products past 32 bits: m × v is about 2^50.
      {"limit of a very fast element", "speed_xz_limit(element#1, 1073741824)", {2147483647, 0, 0},
       {1073742079, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // In the fast case 2147483647 >> 9 is 4194303, so the scale is 2147483647 × 1073741824 /
    // (4194303 × 512), which comes to 1073742079 and needs 64-bit products.
    EXPECT_EQ(velocity_after(c.call, c.before), c.after);
  }
}

// velocity_update adds velocity to position and spin_update adds spin to rotation. Each rebound
// negates its velocity component and moves the position back by four times the old component: 100
// - 4 × 10 = 60 on x. The boing calls give the same results.
TEST_F(MotionTest, IntegrationAndRebounds) {
  struct Case {
    const char* call;
    Triple position, velocity, rotation;
  } cases[] = {
      {"velocity_update(element#1)", {110, 220, 330}, {10, 20, 30}, {1, 2, 3}},
      {"spin_update(element#1)", {100, 200, 300}, {10, 20, 30}, {5, 7, 9}},
      {"rebound_x(element#1)", {60, 200, 300}, {-10, 20, 30}, {1, 2, 3}},
      {"boing_x(element#1)", {60, 200, 300}, {-10, 20, 30}, {1, 2, 3}},
      {"rebound_y(element#1)", {100, 120, 300}, {10, -20, 30}, {1, 2, 3}},
      {"boing_y(element#1)", {100, 120, 300}, {10, -20, 30}, {1, 2, 3}},
      {"rebound_z(element#1)", {100, 200, 180}, {10, 20, -30}, {1, 2, 3}},
      {"boing_z(element#1)", {100, 200, 180}, {10, 20, -30}, {1, 2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    reset();
    set_position(1, 100, 200, 300);
    set_velocity(1, 10, 20, 30);
    el(1).rotation_x = 1, el(1).rotation_y = 2, el(1).rotation_z = 3;
    el(1).spin_x = 4, el(1).spin_y = 5, el(1).spin_z = 6;
    go({c.call});
    EXPECT_EQ(position(el(1)), c.position);
    EXPECT_EQ(velocity(el(1)), c.velocity);
    EXPECT_EQ(rotation(el(1)), c.rotation);
  }
  // Moving down at 1000 a frame: up by 4000, then moving up.
  reset();
  // From rest with y velocity -1000: position 0 - 4 × (-1000) = 4000 and velocity 1000.
  el(1).velocity_y = -1000;
  go({"rebound_y(element#1)"});
  EXPECT_EQ(el(1).position_y, 4000);
  EXPECT_EQ(el(1).velocity_y, 1000);
}

// steer_angle_to returns the signed heading turn that faces element#1 toward element#2, limited to
// the size of max, so a negative max acts as its size. Either element without kOn, the element
// itself as target, or a reference that is not an element gives 0.
TEST_F(MotionTest, SteerAngleTo) {
  struct Case {
    const char* what;
    std::string call;
    bool e_on, target_on;
    int32_t result;
  } cases[] = {
      // Target on +x of an element facing +z: a quarter turn to the right (-46080).
      {"limited by max", "steer_angle_to(element#1, element#2, 1000)", true, true, -1000},
      {"within max", "steer_angle_to(element#1, element#2, 100000)", true, true, -46080},
      {"max 0", "steer_angle_to(element#1, element#2, 0)", true, true, 0},
      {"negative max limits by its size", "steer_angle_to(element#1, element#2, -1000)", true, true, -1000},
      {"element off", "steer_angle_to(element#1, element#2, 100000)", false, true, 0},
      {"target off", "steer_angle_to(element#1, element#2, 100000)", true, false, 0},
      {"toward itself", "steer_angle_to(element#1, element#1, 100000)", true, true, 0},
      {"target not an element", "steer_angle_to(element#1, " + cloned(element_ref(2)) + ", 100000)", true, true, 0},
      {"element not an element", "steer_angle_to(" + cloned(element_ref(1)) + ", element#2, 100000)", true, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reset();
    // Flags are set whole, so kOn is the only flag either record can have.
    el(1).flags = c.e_on ? flag::kOn : 0;
    el(2).flags = c.target_on ? flag::kOn : 0;
    // The target sits at (512000, 0, 0) while element#1 stays at the origin with heading 0 from
    // reset.
    set_position(2, 512000, 0, 0);
    go({"x=" + c.call});
    EXPECT_EQ(result(), c.result);
  }
  // Facing -x with the target on +z: the turn is the other way round.
  reset();
  el(1).flags = el(2).flags = flag::kOn;
  // At 46080 (-x) the target on +z needs -46080; at 138240 (+x) it needs +46080, so the sign
  // follows the side the target is on.
  el(1).rotation_y = 46080;
  set_position(2, 0, 0, 512000);
  go({"x=steer_angle_to(element#1, element#2, 100000)"});
  EXPECT_EQ(result(), -46080);
  el(1).rotation_y = 138240;  // facing +x
  go({"x=steer_angle_to(element#1, element#2, 100000)"});
  EXPECT_EQ(result(), 46080);
}

// track sets pitch (rotation x) and heading (rotation y) toward element#2 and never touches z;
// positive pitch faces down, and heading 46080 faces -x while +x gives -46080. Another element at
// the same point counts as straight below, while the element itself gives (0, 0). A rise below 512
// counts as none, and a rise too steep for the table still gives a straight-up pitch.
TEST_F(MotionTest, TrackFacesTheTarget) {
  // A 45-degree turn is 184320 / 8 = 23040 steps, which the bounds at the end of the test bracket.
  const int32_t diagonal = atan_steps(1024) * 64;  // the elevation of a 45-degree slope
  struct Case {
    const char* what;
    const char* call;
    Triple target;
    Triple rotation;  // x, y and the untouched z
  } cases[] = {
      {"toward itself", "track(element#1, element#1)", {0, 0, 0}, {0, 0, 9}},
      {"straight ahead", "track(element#1, element#2)", {0, 0, 512000}, {0, 0, 9}},
      {"to -x", "track(element#1, element#2)", {-512000, 0, 0}, {0, 46080, 9}},
      {"to +x", "track(element#1, element#2)", {512000, 0, 0}, {0, -46080, 9}},
      {"straight above", "track(element#1, element#2)", {0, 512000, 0}, {-46080, 0, 9}},
      {"straight below", "track(element#1, element#2)", {0, -512000, 0}, {46080, 0, 9}},
      {"same position, another element", "track(element#1, element#2)", {0, 0, 0}, {46080, 0, 9}},
      {"up a slope", "track(element#1, element#2)", {0, 512000, 512000}, {-diagonal, 0, 9}},
      {"down a slope", "track(element#1, element#2)", {0, -512000, 512000}, {diagonal, 0, 9}},
      {"rise below a thousandth", "track(element#1, element#2)", {0, 511, 512000}, {0, 0, 9}},
      {"steep beyond the table", "track(element#1, element#2)", {512, 2147483647, 0}, {-46080, -46080, 9}},
      {"heading only", "track_yr(element#1, element#2)", {-512000, 512000, 0}, {-7, 46080, 9}},
      {"heading only, itself", "track_yr(element#1, element#1)", {0, 0, 0}, {-7, 0, 9}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reset();
    // Nonzero start angles show which angles each call overwrites; -7 surviving marks that
    // track_yr leaves pitch alone.
    el(1).rotation_x = -7, el(1).rotation_y = 1234, el(1).rotation_z = 9;
    set_position(2, c.target.x, c.target.y, c.target.z);
    go({c.call});
    EXPECT_EQ(rotation(el(1)), c.rotation);
  }
  EXPECT_GT(diagonal, 22000);
  EXPECT_LT(diagonal, 24000);
}

// The smooth calls wrap the angles they handle into 0..184319, then add (target - current), taken
// the short way, shifted right by shift. From 170000 toward heading 0 the short way is +14320, and
// >> 1 gives 7160, so 177160. The sum is not wrapped again, so 184315 moving +5 ends at 184320.
// Shifts above 31 act as 31, where -1000 becomes -1, and negative shifts act as 0.
TEST_F(MotionTest, TrackSmoothTurnsPartOfTheWay) {
  struct Case {
    const char* what;
    const char* call;
    Triple start, target;
    int32_t rotation_x, rotation_y;
  } cases[] = {
      {"half way to -x", "track_yr_smooth(element#1, element#2, 1)", {5, 0, 0}, {-512000, 0, 0}, 5, 23040},
      {"the short way across 0", "track_yr_smooth(element#1, element#2, 1)", {0, 170000, 0}, {0, 0, 512000}, 0,
       177160},
      {"the heading is wrapped first; x is left alone", "track_yr_smooth(element#1, element#2, 2)",
       {-184325, -184320, 0}, {-512000, 0, 0}, -184325, 11520},
      // 184315 turns the short way by +5 and is not wrapped again.
      {"both wrapped first", "track_smooth(element#1, element#2, 0)", {-184325, 184320 + 5, 0}, {-512000, 0, 0},
       184320, 46080},
      {"both angles", "track_smooth(element#1, element#2, 1)", {0, 0, 0}, {0, -512000, 0}, 23040, 0},
      {"shift 0 arrives", "track_smooth(element#1, element#2, 0)", {100, 100, 0}, {-512000, 0, 0}, 0, 46080},
      // Shifts past 31 act as 31: a small difference becomes 0 or -1.
      {"large shift", "track_yr_smooth(element#1, element#2, 40)", {0, 1000, 0}, {0, 0, 512000}, 0, 999},
      {"negative shift acts as 0", "track_yr_smooth(element#1, element#2, -3)", {0, 1000, 0}, {0, 0, 512000}, 0,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reset();
    // Only x and y are set and checked; z plays no part.
    el(1).rotation_x = c.start.x, el(1).rotation_y = c.start.y;
    set_position(2, c.target.x, c.target.y, c.target.z);
    go({c.call});
    EXPECT_EQ(el(1).rotation_x, c.rotation_x);
    EXPECT_EQ(el(1).rotation_y, c.rotation_y);
  }
}

// orient_straight sets pitch and heading from the velocity direction and adds its two arguments to
// them; at rest it uses pitch 0 and heading 0, so the arguments become the angles. orient_forward
// with k 0 sets the angles the same way; with k nonzero it leaves rotation alone and moves each
// spin by k toward the new angle, then the last argument, 256, halves the spins with truncation
// toward zero: -5 to -2 and 105 to 52.
TEST_F(MotionTest, OrientAlongTheVelocity) {
  struct Case {
    const char* what;
    const char* call;
    Triple velocity;
    Triple rotation, spin;  // from rotation (1, 2, 3), spin (0, 100, 0)
  } cases[] = {
      {"moving to -x", "orient_straight(element#1, 10, 20)", {-512000, 0, 0}, {10, 46080 + 20, 3}, {0, 100, 0}},
      {"falling", "orient_straight(element#1, 0, 0)", {0, -512000, 0}, {46080, 0, 3}, {0, 100, 0}},
      // At rest there is no direction: no tilt, heading 0.
      {"at rest", "orient_straight(element#1, 10, 20)", {0, 0, 0}, {10, 20, 3}, {0, 100, 0}},
      {"k 0 keeps the new angles", "orient_forward(element#1, 0, 0, 0, 256)", {-512000, 0, 0}, {0, 46080, 3},
       {0, 100, 0}},
      // x: 1 toward 0 → spin_x -= 5; y: 2 toward 46080 → spin_y += 5; then halved.
      {"k spins toward them", "orient_forward(element#1, 0, 0, 5, 256)", {-512000, 0, 0}, {1, 2, 3}, {-2, 52, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reset();
    el(1).rotation_x = 1, el(1).rotation_y = 2, el(1).rotation_z = 3;
    // Spin starts at (0, 100, 0), so the cases that set angles show spin left untouched.
    el(1).spin_y = 100;
    set_velocity(1, c.velocity.x, c.velocity.y, c.velocity.z);
    go({c.call});
    EXPECT_EQ(rotation(el(1)), c.rotation);
    EXPECT_EQ(spin(el(1)), c.spin);
  }
}

// local_axis gives one component of the element's local axis (0 for x, 1 for y, 2 for z) at length
// 512000; an axis or component outside 0..2 gives 0. For a turned element the expected value comes
// from turning the unrotated axis with model_rotate, so modelled cases use axis 0 or 2, as the
// model turns only the x-z pair.
TEST_F(MotionTest, LocalAxis) {
  struct Case {
    const char* what;
    int32_t rotation_y;
    int axis, component;
    bool modelled;      // result from the model; else `result`
    int32_t result;
  } cases[] = {
      {"forward of an unrotated element", 0, 2, 2, false, 512000},
      {"forward has no x", 0, 2, 0, false, 0},
      {"x axis", 0, 0, 0, false, 512000},
      {"y axis", 0, 1, 1, false, 512000},
      {"axis 3", 0, 3, 0, false, 0},
      {"component 3", 0, 2, 3, false, 0},
      {"negative axis", 0, -1, 0, false, 0},
      {"negative component", 0, 0, -1, false, 0},
      {"forward of a turned element, x", 46080, 2, 0, true, 0},
      {"forward of a turned element, z", 46080, 2, 2, true, 0},
      {"x axis of a turned element, z", 46080, 0, 2, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reset();
    el(1).rotation_y = c.rotation_y;
    go({"x=local_axis(element#1, " + num(c.axis) + ", " + num(c.component) + ")"});
    int32_t expected = c.result;
    if (c.modelled) {
      int32_t v[3] = {0, 0, 0};
      v[c.axis] = 512000;
      model_rotate(v[0], v[2], c.rotation_y);
      expected = v[c.component];
    }
    EXPECT_EQ(result(), expected);
  }
  // Records are left from the last case; a reference with bit 31 set still gives 0.
  go({"x=local_axis(" + cloned(element_ref(1)) + ", 2, 2)"});
  EXPECT_EQ(result(), 0);
}

// interpolate returns y1 + (x - x1) × (y2 - y1) / (x2 - x1) without clamping, and 0 when x1 equals
// x2. The division truncates toward zero: x -1 over 0..3 mapped to 0..1 gives -1/3, so 0. The last
// case's product, 2000000000 squared, fits only in 64 bits.
TEST_F(MotionTest, Interpolate) {
  struct Case {
    int32_t x, x1, x2, y1, y2, result;
  } cases[] = {
      {5, 0, 10, 100, 200, 150},
      {5, 3, 3, 100, 200, 0},
      {20, 0, 10, 100, 200, 300},     // no clamping
      {-10, 0, 10, 100, 200, 0},
      {-1, 0, 3, 0, 1, 0},            // truncation toward zero
      {2, 0, 3, 0, -1, 0},
      {2, 3, 0, 0, 3, 1},             // reversed range
      {2000000000, 0, 2000000000, 0, 2000000000, 2000000000},  // 64-bit product
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    reset();
    go({"x=interpolate(" + num(c.x) + ", " + num(c.x1) + ", " + num(c.x2) + ", " + num(c.y1) + ", " + num(c.y2) +
         ")"});
    EXPECT_EQ(result(), c.result);
  }
}

// oscillate follows a × cosine of step × b + c, in 184320-step turns: step 10 with b 4608 gives
// 46080, a quarter turn, so 0; c 30720 is 60 degrees, so 1024 halves to 512.
TEST_F(MotionTest, OscillateFollowsTheStepCounter) {
  struct Case {
    int64_t step;
    int32_t a, b, c, result;
  } cases[] = {
      {0, 1000, 5, 0, 1000},
      {10, 1000, 4608, 0, 0},          // 90 degrees
      {20, 1000, 4608, 0, -1000},      // 180 degrees
      {20, -1000, 4608, 0, 1000},
      {7, 1024, 0, 30720, 512},        // 60 degrees
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    reset();
    // Sets the counter the built-in reads; TearDown clears it afterward.
    run_state().step_counter = c.step;
    go({"x=oscillate(" + num(c.a) + ", " + num(c.b) + ", " + num(c.c) + ")"});
    EXPECT_EQ(result(), c.result);
  }
}

// follow aims at a point offset from element#2, raised by the third argument and moved back by the
// fourth, turned by element#2's heading; each axis of the gap is shifted down by 9, multiplied by
// k and then by 4, and element#1's position moves by that.
TEST_F(MotionTest, FollowMovesTowardAPointBehindTheTarget) {
  reset();
  set_position(2, 5120, 1024, 0);
  go({"follow(element#1, element#2, 2048, 10240, 2)"});
  // P = (5120, 3072, 10240); per axis ((P - 0) >> 9) × 2 × 4.
  EXPECT_EQ(position(el(1)), (Triple{80, 48, 160}));

  reset();
  el(2).rotation_y = 46080;
  go({"follow(element#1, element#2, 0, 512000, 1)"});
  int32_t px = 0, pz = 512000;
  model_rotate(px, pz, 46080);
  // >> floors, so a negative px gives the floor of px / 512 before the factor 4.
  EXPECT_EQ(position(el(1)), (Triple{(px >> 9) * 4, 0, (pz >> 9) * 4}));
}

// join copies position, rotation, velocity, spin and rotation offset, and passes kRotationOffset
// but not kOn; join_pos copies position and velocity only. After give_frames marks element#2 with
// kind::kCamera, the offset and flag are not passed on. child_pos places element#1 at element#2's
// position plus an offset whose x and z are turned by element#2's heading and whose y is added as
// is; child_rot copies element#2's rotation and stores its arguments as the rotation offset,
// setting kRotationOffset.
TEST_F(MotionTest, JoinAndChildren) {
  reset();
  // from refers to element#2's record, so later writes through from change element#2.
  ElementRecord& from = el(2);
  set_position(2, 1, 2, 3);
  from.rotation_x = 4, from.rotation_y = 5, from.rotation_z = 6;
  set_velocity(2, 7, 8, 9);
  from.spin_x = 10, from.spin_y = 11, from.spin_z = 12;
  from.rotation_offset_x = 13, from.rotation_offset_y = 14, from.rotation_offset_z = 15;
  from.flags = flag::kOn | flag::kRotationOffset;
  give_frames(2, 10, 1, kind::kShape3D);
  go({"join(element#2, element#3)", "join_pos(element#2, element#4)"});
  EXPECT_EQ(position(el(3)), (Triple{1, 2, 3}));
  EXPECT_EQ(rotation(el(3)), (Triple{4, 5, 6}));
  EXPECT_EQ(velocity(el(3)), (Triple{7, 8, 9}));
  EXPECT_EQ(spin(el(3)), (Triple{10, 11, 12}));
  EXPECT_EQ(el(3).rotation_offset_y, 14);
  EXPECT_EQ(el(3).flags, flag::kRotationOffset);
  EXPECT_EQ(position(el(4)), (Triple{1, 2, 3}));
  EXPECT_EQ(velocity(el(4)), (Triple{7, 8, 9}));
  EXPECT_EQ(rotation(el(4)), (Triple{0, 0, 0}));

  // A camera's offset is not passed on.
  give_frames(2, 10, 1, kind::kCamera);
  el(2).rotation_offset_y = 99;
  // Through the reference this replaces element#2's flags; element#5 starts with none, so its 0
  // shows nothing was passed.
  from.flags = flag::kRotationOffset;
  el(5).flags = 0;
  go({"join(element#2, element#5)"});
  EXPECT_EQ(el(5).rotation_offset_y, 0);
  EXPECT_EQ(el(5).flags, 0);
  EXPECT_EQ(position(el(5)), (Triple{1, 2, 3}));

  // Either reference not an element: nothing changes.
  reset();
  set_position(2, 1, 2, 3);
  // Each call has one bad reference, either with bit 31 set or element#2's reference moved by 12,
  // so none may copy into element#3.
  go({"join(element#2, " + cloned(element_ref(3)) + ")", "join(" + cloned(element_ref(2)) + ", element#3)",
       "join_pos(element#2, " + cloned(element_ref(3)) + ")", "join_pos(" + num(element_ref(2) + 12) + ", element#3)"});
  EXPECT_EQ(position(el(3)), (Triple{0, 0, 0}));

  reset();
  set_position(2, 1000, 2000, 3000);
  el(2).rotation_y = 46080;
  el(2).rotation_z = 11;
  go({"child_pos(element#1, element#2, 0, 50, 512000)", "child_rot(element#3, element#2, 7, 8, 9)"});
  int32_t ox = 0, oz = 512000;
  model_rotate(ox, oz, 46080);
  EXPECT_EQ(position(el(1)), (Triple{1000 + ox, 2050, 3000 + oz}));
  EXPECT_EQ(rotation(el(3)), (Triple{0, 46080, 11}));
  EXPECT_EQ(el(3).rotation_offset_x, 7);
  EXPECT_EQ(el(3).rotation_offset_z, 9);
  EXPECT_EQ(el(3).flags & flag::kRotationOffset, flag::kRotationOffset);
}

// steer splits the horizontal velocity into parts along and across the wheels, keeps the across
// part scaled by grip / 512 and returns the signed along part: 10240 sideways with grip 256 keeps
// 5120, with 0 keeps none. The model rotates by 184320 - 46080, the same as -46080, takes p as
// along and q as across, and turns each back by 46080 separately.
TEST_F(MotionTest, SteerKeepsTheVelocityAlongTheWheels) {
  struct Case {
    const char* what;
    int32_t angle, grip;
    Triple before;
    int32_t result;          // -1 when not checked
    Triple after;            // velocity; x only checked through `lateral_kept`
    int32_t rotation_y;
  } cases[] = {
      {"straight ahead", 0, 0, {0, 5, 512000}, 512000, {0, 5, 512000}, 0},
      {"reversing", 0, 0, {0, 5, -512000}, -512000, {0, 5, -512000}, 0},
      {"sliding removed", 0, 0, {10240, 5, 512000}, 512000, {0, 5, 512000}, 0},
      {"sliding kept", 0, 512, {10240, 5, 512000}, 512000, {10240, 5, 512000}, 0},
      {"sliding half kept", 0, 256, {10240, 5, 512000}, 512000, {5120, 5, 512000}, 0},
      {"at rest", 0, 0, {0, 5, 0}, 0, {0, 5, 0}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reset();
    set_velocity(1, c.before.x, c.before.y, c.before.z);
    go({"x=steer(element#1, " + num(c.angle) + ", " + num(c.grip) + ")"});
    // The model: along and across a quarter-turn wheel direction.
    int32_t p = c.before.x, q = c.before.z;
    model_rotate(p, q, 184320 - 46080);
    int32_t kx = p, kz = 0, lx = 0, lz = q;
    model_rotate(kx, kz, 46080);
    model_rotate(lx, lz, 46080);
    Triple modelled{kx + (lx * c.grip >> 9), c.before.y, kz + (lz * c.grip >> 9)};
    EXPECT_EQ(velocity(el(1)), modelled);
    // Pins the model itself to the hand-written numbers, so a change in model_rotate cannot hide a
    // change in steer.
    EXPECT_EQ(modelled, c.after);
    EXPECT_EQ(result(), c.result);
    EXPECT_EQ(el(1).rotation_y, c.rotation_y);
  }

  // The heading turns by (angle × 85 >> 8) >> 10, the other way in reverse.
  struct Turn {
    int32_t vz, rotation_y;
    bool negative;
  } turns[] = {{512000, 10, false}, {-512000, 184310, true}};
  // 30841 × 85 = 2621485; >> 8 gives 10240 and >> 10 gives 10, so moving forward the heading
  // becomes 10 and reversing it becomes -10, wrapped to 184310.
  for (const Turn& t : turns) {
    SCOPED_TRACE(t.vz);
    reset();
    set_velocity(1, 0, 0, t.vz);
    go({"x=steer(element#1, 30841, 0)"});
    EXPECT_EQ(el(1).rotation_y, t.rotation_y);
    EXPECT_EQ(result() < 0, t.negative);
    EXPECT_NE(result(), 0);
  }
}

// lift takes the angle of attack from the velocity, about -2900 for (0, -51200, 512000). At rest,
// straight down, level flight and an angle beyond twice max_angle all give 0. Past max_angle the
// angle is reflected about it; within it the angle is used as is. The lift L is returned, and (L,
// 0) turned by that angle is added to velocity y and z.
TEST_F(MotionTest, LiftAndStall) {
  struct Case {
    const char* what;
    Triple v;
    int32_t k, max_angle;
    int32_t lift;       // result
    int32_t attack;     // the angle the lift vector is turned by; unused when lift is 0
  } cases[] = {
      {"at rest", {0, 0, 0}, 512, 2000, 0, 0},
      {"straight down has no horizontal flow", {0, -512000, 0}, 512, 2000, 0, 0},
      {"level flight", {0, 0, 512000}, 512, 2000, 0, 0},
      {"beyond twice the stall angle", {0, -51200, 512000}, 512, 1000, 0, 0},
      // a = -atan_steps(102) × 64 ≈ -2900: past the stall at 2000, the lift
      // angle is -2000 - (a + 2000), and L = -(((a' >> 6) × 1000 × k) >> 9).
      {"stalling", {0, -51200, 512000}, 512, 2000, -1, -1},
      {"below the stall angle", {0, -51200, 512000}, 512, 20000, -2, -2},
  };
  // 102400 / 1000 is integer division and gives 102; the bounds at the end hold the angle between
  // -4000 and -2000.
  const int32_t attack = -atan_steps(102400 / 1000) * 64;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reset();
    set_velocity(1, c.v.x, c.v.y, c.v.z);
    go({"x=lift(element#1, " + num(c.k) + ", " + num(c.max_angle) + ")"});
    // The markers -1 and -2 choose the reflected angle -max - (a + max) or a itself; with a near
    // -2900 and max 2000 the reflected angle is near -1100.
    int32_t a = c.attack == -1 ? -c.max_angle - (attack + c.max_angle) : c.attack == -2 ? attack : 0;
    int32_t expected = c.lift < 0 ? -(((a >> 6) * 1000 * c.k) >> 9) : c.lift;
    EXPECT_EQ(result(), expected);
    int32_t fy = expected, fz = 0;
    if (expected != 0) model_rotate(fy, fz, a);
    // x is never touched; y and z gain the turned lift.
    EXPECT_EQ(velocity(el(1)), (Triple{c.v.x, c.v.y + fy, c.v.z + fz}));
  }
  EXPECT_LT(attack, -2000);
  EXPECT_GT(attack, -4000);
}

// Each mutating built-in, given a reference with bit 31 set, one moved off by 4, 0 or -1, must
// leave elements 1 and 2 unchanged byte for byte, and each query must return 0.
TEST_F(MotionTest, ReferencesThatAreNotElementsChangeNothing) {
  const std::string bad[] = {cloned(element_ref(1)), num(element_ref(1) + 4), "0", "-1"};
  const char* calls[] = {
      "gravity(E, 1, 1, 1)",       "friction(E, 0)",          "friction_xr(E, 0)",     "drag(E, 8192)",
      "drag_y(E, 8192)",           "thrust(E, 100)",          "thrust_xz(E, 100)",     "attract_point(E, 9, 9, 9, 9)",
      "attract_yr(E, 5000, 9)",    "lift(E, 512, 2000)",      "speed_set(E, 5)",       "velocity_set_xz(E, 5)",
      "speed_xz_limit(E, 512)",    "velocity_update(E)",      "spin_update(E)",        "rebound_x(E)",
      "steer(E, 30000, 0)",        "track(E, element#2)",     "track_yr_smooth(E, element#2, 1)",
      "orient_straight(E, 5, 5)",  "orient_forward(E, 5, 5, 5, 5)", "follow(E, element#2, 0, 0, 9)",
      "child_pos(E, element#2, 1, 1, 1)", "child_rot(E, element#2, 1, 1, 1)", "track(element#2, E)",
      "child_pos(element#2, E, 1, 1, 1)",
  };
  const char* queries[] = {"velocity(E)", "speed_xz(E)", "speed_lz(E)", "lift(E, 512, 2000)",
                           "steer(E, 30000, 0)", "local_axis(E, 2, 2)"};
  for (const std::string& b : bad) {
    for (const char* call : calls) {
      std::string text = call;
      // find is case-sensitive and every name and other argument here is lowercase, so the first
      // 'E' is always the placeholder.
      text.replace(text.find('E'), 1, b);
      SCOPED_TRACE(text);
      reset();
      for (int i = 1; i <= 2; ++i) {
        // Both elements get nonzero position, velocity, heading and spin, so a call that acted on
        // them would have something to change.
        set_position(i, 1000 * i, 2000, 3000);
        set_velocity(i, 10, -600000, 512000);
        el(i).rotation_y = 5000;
        el(i).spin_y = 7;
      }
      ElementRecord before1 = el(1), before2 = el(2);
      go({text});
      // Compares the first 512 bytes of each record with the copies taken before the call.
      EXPECT_EQ(std::memcmp(&el(1), &before1, 512), 0);
      EXPECT_EQ(std::memcmp(&el(2), &before2, 512), 0);
    }
    for (const char* query : queries) {
      std::string text = query;
      text.replace(text.find('E'), 1, b);
      SCOPED_TRACE(text);
      reset();
      // The velocity is nonzero, so for a real element velocity and speed_xz would not give 0.
      set_velocity(1, 10, -600000, 512000);
      go({"x=" + text});
      EXPECT_EQ(result(), 0);
    }
  }
}

}  // namespace
}  // namespace vexor::test
