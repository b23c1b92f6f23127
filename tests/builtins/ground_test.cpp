// Ground, volume, rebound and sight built-ins run through compiled brains.
// Ground maps are built in memory, written as ".m3d" files and read back by
// the aspect loader into the object of a BOUNDARY element, as a project
// load does.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "builtin_fixture.h"
#include "fixed/lookup_tables.h"
#include "core/arena.h"
#include "support/ground_faces.h"
#include "support/temp_folder.h"
#include "world/asset_heap.h"
#include "world/asset_loaders.h"
#include "world/element_types.h"
#include "world/ground_map.h"
#include "world/ground_state.h"
#include "world/references.h"

namespace vexor::test {
namespace {

constexpr int32_t kUnit = 512;  // position units per thousandth
constexpr int kGround = 5, kVolume = 6;  // the BOUNDARY elements
constexpr double kAnglePerDegree = 512;

std::string cloned(int32_t reference) { return num(static_cast<int32_t>(static_cast<uint32_t>(reference) | 0x80000000u)); }

class GroundTest : public BuiltinTest {
 protected:
  void SetUp() override {
    BuiltinTest::SetUp();
    ASSERT_TRUE(load_lookup_tables(std::string(VEXOR_KIT_DIR) + "/data/"));
  }
  void TearDown() override {
    ground_state() = GroundState{};
    BuiltinTest::TearDown();
  }
  void reset() override {
    BuiltinTest::reset();
    aspect_heap_reset();
    ground_state() = GroundState{};
  }

  // Element i becomes a BOUNDARY element whose current object holds the map
  // of `faces`, read by the aspect loader.
  void give_map(int i, const std::vector<GroundFace>& faces) {
    const std::vector<uint8_t> file = build_ground_map(faces, 0);
    const std::string name = "g" + std::to_string(i) + ".m3d";
    dir_.write(name, std::string(file.begin(), file.end()));
    ObjectRecord& o = arena().objects[100 + i];
    ASSERT_EQ(load_ground_map(dir_.file(name), o), AspectResult::kOk);
    el(i).first_frame = el(i).current_frame = object_ref(100 + i);
    el(i).frame_count = 1;
  }
  void select_ground(const std::vector<GroundFace>& faces) {
    give_map(kGround, faces);
    ground_state().ground = ref(kGround);
  }
  void select_volume(const std::vector<GroundFace>& faces) {
    give_map(kVolume, faces);
    ground_state().volume = ref(kVolume);
  }

  // Brains run on element 0, so that element#n names element n.
  void go(const std::vector<std::string>& lines) { run(lines, 0); }
  int32_t result() { return x(0); }

  TempFolder dir_;
};

TEST_F(GroundTest, GroundLevelPicksTheFaceUnderTheElement) {
  struct Case {
    const char* what;
    std::vector<GroundFace> faces;
    int32_t x, y, z, radius;  // thousandths
    int32_t level;            // thousandths
  } cases[] = {
      {"flat face at 2000, element below it", level_square(5000, 2000), 300, 0, -700, 10, 2000},
      {"flat face at 2000, element above it", level_square(5000, 2000), -4000, 9000, 4000, 10, 2000},
      {"10 below a ledge less than a radius above: snaps up", join_faces(level_square(5000, 0), level_square(2000, 1000)), 0, 990, 0, 100,
       1000},
      {"ledge a radius above, a lower face under the point", join_faces(level_square(5000, 300), level_square(2000, 2000)), 0, 300, 0, 100,
       300},
      {"lone face far above", level_square(5000, 4000), 300, 0, -700, 100, 4000},
      {"outside the grid", level_square(5000, 2000), 5000, 0, 0, 100, 0},
      {"empty cell", {level_square(5000, 2000)[0]}, 4000, 0, 4000, 100, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reset();
    select_ground(c.faces);
    set_position(1, c.x * kUnit, c.y * kUnit, c.z * kUnit);
    el(1).radius = c.radius;
    go({"x=ground_level(element#1)", "y=agl(element#1)", "z=above_ground_level(element#1)"});
    EXPECT_EQ(result(), c.level * kUnit);
    EXPECT_EQ(y(0), (c.y - c.level) * kUnit);
    EXPECT_EQ(local(el(0), 2), y(0));
  }
}

TEST_F(GroundTest, GroundSetAndTheElementsThatAreNoMap) {
  give_map(kGround, level_square(5000, 2000));
  set_position(1, 300 * kUnit, 0, -700 * kUnit);
  go({"x=ground_level(element#1)"});
  EXPECT_EQ(result(), 0);  // nothing selected
  go({"ground_set(element#5)", "x=ground_level(element#1)", "ground_set(0)", "y=ground_level(element#1)"});
  EXPECT_EQ(result(), 1024000);
  EXPECT_EQ(y(0), 0);
  EXPECT_EQ(ground_state().ground, 0);
  // An element whose current object is no ground map is no ground.
  give_frames(2, 50, 1, kind::kVisual);
  go({"ground_set(element#2)", "x=ground_level(element#1)", "over_ground(element#1, 77)"});
  EXPECT_EQ(result(), 0);
  EXPECT_EQ(el(1).position_y, 77);
}

TEST_F(GroundTest, OverGroundStandsTheElementAndPushesItDownhill) {
  // Without a map the ground is at 0: the element stands at the offset.
  set_velocity(1, 5, 6, 7);
  set_position(1, 0, 999, 0);
  go({"over_ground(element#1, 300)"});
  EXPECT_EQ(el(1).position_y, 300);
  EXPECT_EQ(el(1).velocity_y, 0);

  // y = z / 2: the up-facing normal (0, 1, -1/2) pushes toward -z, by
  // g × 0.5 / sqrt(1.25).
  select_ground(ground_square(5000, [](int32_t, int32_t z) { return z / 2; }));
  set_position(1, 0, 0, 1000 * kUnit);
  el(1).radius = 10000;
  set_velocity(1, 0, 9, 0);
  go({"over_ground_g(element#1, 10, 1000)"});
  EXPECT_EQ(el(1).position_y, 500 * kUnit + 10);
  EXPECT_EQ(el(1).velocity_y, 0);
  EXPECT_EQ(el(1).velocity_x, 0);
  EXPECT_EQ(el(1).velocity_z, static_cast<int32_t>(-1000 * 0.5 / std::sqrt(1.25)));
}

TEST_F(GroundTest, GroundSlopeIsTheSineOfTheInclination) {
  struct Case {
    const char* what;
    std::vector<GroundFace> faces;
    int32_t slope;
  } cases[] = {
      {"level", level_square(5000, 300), 0},
      {"45 degrees along z", ground_square(5000, [](int32_t, int32_t z) { return z; }), static_cast<int32_t>(46080 / std::sqrt(2.0))},
      {"45 degrees along x, facing down", ground_square(5000, [](int32_t x, int32_t) { return -x; }, false),
       static_cast<int32_t>(46080 / std::sqrt(2.0))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reset();
    select_ground(c.faces);
    set_position(1, 100 * kUnit, 0, -700 * kUnit);
    el(1).radius = 100000;
    go({"x=ground_slope(element#1)", "y=ground_color(element#1)"});
    EXPECT_EQ(result(), c.slope);
    EXPECT_EQ(y(0), 0);
  }
  reset();
  go({"x=7", "x=ground_slope(element#1)"});  // no map
  EXPECT_EQ(result(), 0);
}

TEST_F(GroundTest, OverGroundSlopeTiltsTheElementOnFourSamples) {
  // y = (2z + x) / 4 rises toward +z and +x.
  select_ground(ground_square(5000, [](int32_t x, int32_t z) { return (2 * z + x) / 4; }));
  const int32_t box[6] = {500, 500, 500, -500, -500, -500};
  std::memcpy(el(1).area, box, sizeof box);
  el(1).radius = 10000;
  el(1).spin_x = el(1).spin_z = 33;
  el(1).rotation_y = 50;
  go({"x=over_ground_slope(element#1, 40, 0)"});
  // The samples are pulled in to 460/512 of the box: 449 and -450. Heights
  // there: back (z 449) 224, left (x 449) 111, front (z -450) -225, right
  // (x -450) -113; a rotation_y of 50 is below one table step.
  EXPECT_EQ(el(1).position_y, 40 + ((224 + 111 - 225 - 113) * kUnit >> 2));
  const double tilt_x = std::atan2(-225 - 224, 899) * 180 / M_PI * kAnglePerDegree + 184320;
  const double tilt_z = std::atan2(111 + 113, 899) * 180 / M_PI * kAnglePerDegree;
  EXPECT_NEAR(el(1).rotation_x, tilt_x, 128);
  EXPECT_NEAR(el(1).rotation_z, tilt_z, 128);
  EXPECT_EQ(result(), el(1).rotation_z);
  EXPECT_EQ(el(1).rotation_y, 50);
  EXPECT_EQ(el(1).spin_x, 0);
  EXPECT_EQ(el(1).spin_z, 0);
}

TEST_F(GroundTest, BoundaryReboundTurnsBackFromTheEdge) {
  select_ground(level_square(5000, 0));
  // Well inside: every probe finds ground.
  set_position(1, 0, 0, 0);
  set_velocity(1, 1000, 0, 0);
  go({"x=boundary_rebound(element#1, " + num(2000 * kUnit) + ")"});
  EXPECT_EQ(result(), 0);
  EXPECT_EQ(el(1).velocity_x, 1000);
  // Near the +x edge the probe toward (+x, -z) leaves the map first: the
  // velocity along that direction is reversed, (1000, 0) becoming about
  // (0, 1000).
  set_position(1, 4000 * kUnit, 0, 0);
  go({"x=ground_color_rebound(element#1, " + num(2000 * kUnit) + ")"});
  EXPECT_EQ(result(), -1);
  EXPECT_NEAR(el(1).velocity_x, 0, 4);
  EXPECT_NEAR(el(1).velocity_z, 1000, 4);
  // Without a map nothing turns.
  ground_state().ground = 0;
  go({"x=boundary_rebound(element#1, " + num(2000 * kUnit) + ")"});
  EXPECT_EQ(result(), 0);
}

TEST_F(GroundTest, InsideAreaIncludesItsBorder) {
  struct Case {
    int32_t x, z, inside;
  } cases[] = {{10, 20, -1}, {-5, 20, -1}, {15, -7, -1}, {0, 0, -1}, {-6, 0, 0}, {16, 0, 0}, {0, -8, 0}, {0, 21, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.z);
    set_position(1, c.x, 0, c.z);
    go({"x=inside_area_xz(element#1, -5, 15, -7, 20)"});
    EXPECT_EQ(result(), c.inside);
  }
}

TEST_F(GroundTest, InsideVolumeOfAClosedBox) {
  struct Case {
    const char* what;
    int32_t x, y, z;  // thousandths
    int32_t inside;
  } cases[] = {
      {"centre", 0, 0, 0, -1},        {"near a corner", 950, -950, 950, -1}, {"above", 0, 1200, 0, 0},
      {"below", 0, -1200, 0, 0},      {"beside", 1200, 0, 0, 0},
  };
  go({"x=7", "x=inside_volume(element#1)"});
  EXPECT_EQ(result(), 0);  // no volume
  select_volume(box_volume_faces());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    set_position(1, c.x * kUnit, c.y * kUnit, c.z * kUnit);
    go({"x=inside_volume(element#1)"});
    EXPECT_EQ(result(), c.inside);
  }
}

double horizontal(const ElementRecord& e) { return std::hypot(static_cast<double>(e.velocity_x), static_cast<double>(e.velocity_z)); }

TEST_F(GroundTest, VolumeReboundTurnsTheVelocityAwayKeepingItsSize) {
  struct Case {
    const char* what;
    int32_t x, z;    // thousandths, beside the box
    int32_t vx, vz;  // toward it
    int32_t away_x, away_z;  // the direction expected
  } cases[] = {
      {"west of the box", -1200, 0, 512000, 100000, -1, 0},
      // The probes at headings 0, 1/8 and 7/8 turn hit: their mean is 0, not 1/3 turn.
      {"south of the box, heading 0 among the hits", 0, -1200, 100000, 512000, 0, -1},
  };
  select_volume(box_volume_faces());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    set_position(1, c.x * kUnit, 0, c.z * kUnit);
    set_velocity(1, c.vx, 300, c.vz);
    const double speed = horizontal(el(1));
    go({"x=volume_rebound(element#1, " + num(400 * kUnit) + ", 0, 0)"});
    EXPECT_EQ(result(), -1);
    EXPECT_EQ(el(1).velocity_y, -300);
    EXPECT_NEAR(horizontal(el(1)), speed, speed * 0.02);
    EXPECT_NEAR(el(1).velocity_x, c.away_x * speed, speed * 0.02);
    EXPECT_NEAR(el(1).velocity_z, c.away_z * speed, speed * 0.02);
  }
  // Far from the box no probe is inside; with probe 0 the footprint is
  // probed instead: a 1500 wide footprint reaches into the box.
  set_position(1, -2500 * kUnit, 0, 0);
  set_velocity(1, 512000, 0, 0);
  el(1).radius = 400;
  const int32_t footprint[6] = {1500, 100, 1500, -1500, -100, -1500};
  go({"x=volume_rebound(element#1, 0, 0, 0)"});
  EXPECT_EQ(result(), 0);
  EXPECT_EQ(el(1).velocity_x, 512000);
  std::memcpy(el(1).area, footprint, sizeof footprint);
  set_position(1, -2400 * kUnit, 0, 0);
  go({"x=volume_rebound(element#1, 0, 0, 0)"});
  EXPECT_EQ(result(), -1);
  EXPECT_LT(el(1).velocity_x, -500000);
}

TEST_F(GroundTest, VolumeSlideAlongTheWall) {
  select_volume(box_volume_faces());
  // West of the box: the probes inside have their mean at about x -878,
  // inside. The element is moved by o = position - mean, shortened by
  // 500/512 a step until mean + o is inside: o.x ends in -62464..-61000.
  set_position(1, -1200 * kUnit, 0, 0);
  set_velocity(1, 512000, 300, 0);
  go({"x=volume_slide(element#1, " + num(400 * kUnit) + ", 0, 0, -1)"});
  EXPECT_EQ(result(), -1);
  const int32_t moved = el(1).position_x + 1200 * kUnit;
  EXPECT_GE(moved, -62464);
  EXPECT_LE(moved, -61000);
  EXPECT_EQ(el(1).position_z, 0);
  EXPECT_EQ(el(1).velocity_x, 512000 + moved);
  EXPECT_EQ(el(1).velocity_y, -300);

  // Moving away already: the slide would speed it up, so it rebounds in
  // place instead (its vertical speed reversed twice).
  set_position(1, -1200 * kUnit, 0, 0);
  set_velocity(1, -512000, 300, 0);
  go({"x=volume_slide(element#1, " + num(400 * kUnit) + ", 0, 0, -1)"});
  EXPECT_EQ(result(), -1);
  EXPECT_EQ(el(1).position_x, -1200 * kUnit);
  EXPECT_EQ(el(1).velocity_y, 300);
  EXPECT_NEAR(el(1).velocity_x, -512000, 512000 * 0.02);

  // Out of reach: nothing.
  set_position(1, -3000 * kUnit, 0, 0);
  go({"x=volume_slide(element#1, " + num(400 * kUnit) + ", 0, 0, -1)"});
  EXPECT_EQ(result(), 0);
  EXPECT_EQ(el(1).position_x, -3000 * kUnit);
}

TEST_F(GroundTest, VolumeSlideDeflectsOffTheWall) {
  // West of the box moving east at 1000 with 100 along the wall: pushed
  // west by its speed shifted by the mode's shift; the speed into the wall
  // becomes a sixteenth reversed, the speed along it 120%.
  struct Case {
    int32_t mode, shift;
  } cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 4}, {5, 16}, {6, 0}, {33, 1}};
  select_volume(box_volume_faces());
  const double speed = std::hypot(1000.0, 100.0) * kUnit;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode);
    set_position(1, -1200 * kUnit, 0, 0);
    set_velocity(1, 1000 * kUnit, 300, 100 * kUnit);
    go({"x=volume_slide(element#1, " + num(400 * kUnit) + ", 0, 0, " + num(c.mode) + ")"});
    EXPECT_EQ(result(), -1);
    EXPECT_NEAR(el(1).position_x + 1200 * kUnit, -speed / (1 << c.shift), speed * 0.02 / (1 << c.shift) + 1);
    EXPECT_NEAR(el(1).position_z, 0, 2);
    EXPECT_EQ(el(1).velocity_y, -300);
    EXPECT_NEAR(el(1).velocity_x, -1000 * kUnit / 16, 300);
    EXPECT_NEAR(el(1).velocity_z, 120 * kUnit, 300);
  }
}

TEST_F(GroundTest, ReboundExchangesVelocitiesAlongTheLineOfCentres) {
  struct Case {
    const char* what;
    int32_t bx, bz;                  // b's position; a is at the origin
    int32_t avx, avz, bvx, bvz;      // before
    int32_t avx2, avz2, bvx2, bvz2;  // after
  } cases[] = {
      {"head on along x", 1000 * kUnit, 0, 5, 0, -3, 0, -3, 0, 5, 0},
      {"head on along z", 0, 1000 * kUnit, 0, 5, 0, -3, 0, -3, 0, 5},
      {"side by side, moving along z", 1000 * kUnit, 0, 0, 5, 0, -3, 0, 5, 0, -3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reset();
    set_position(1, 0, 0, 0);
    set_position(2, c.bx, 0, c.bz);
    set_velocity(1, c.avx, 11, c.avz);
    set_velocity(2, c.bvx, 22, c.bvz);
    go({"rebound(element#1, element#2)"});
    EXPECT_EQ(el(1).velocity_x, c.avx2);
    EXPECT_EQ(el(1).velocity_z, c.avz2);
    EXPECT_EQ(el(2).velocity_x, c.bvx2);
    EXPECT_EQ(el(2).velocity_z, c.bvz2);
    EXPECT_EQ(el(1).velocity_y, 11);
    EXPECT_EQ(el(2).velocity_y, 22);
  }
}

TEST_F(GroundTest, ReboundYrSpinsBySideAndFactor) {
  // b ahead of a (along +z of a's heading) passing sideways; m = 5000 / factor.
  struct Case {
    const char* what;
    int32_t a_heading, bx, bz, bvx, bvz, factor;
    int32_t spin;  // from a spin of 0x1ff: the low 8 bits cleared first
  } cases[] = {
      {"passing to +x", 0, 0, 1000 * kUnit, 5000, 0, 250, 256 - 20},
      {"passing to -x", 0, 0, 1000 * kUnit, -5000, 0, 250, 256 + 20},
      {"factor 100", 0, 0, 1000 * kUnit, -5000, 0, 100, 256 + 50},
      // Seen from a, b is ahead passing to -x; unturned it would be beside a.
      {"a turned a quarter", 46080, -1000 * kUnit, 0, 0, -5000, 250, 256 + 20},
      {"factor 0 gives no spin", 0, 0, 1000 * kUnit, 5000, 0, 0, 256},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reset();
    el(1).rotation_y = c.a_heading;
    el(1).spin_y = 0x1ff;
    set_position(2, c.bx, 0, c.bz);
    set_velocity(2, c.bvx, 0, c.bvz);
    go({"rebound_yr_factor(" + num(c.factor) + ")", "rebound_yr(element#1, element#2)"});
    EXPECT_EQ(el(1).spin_y, c.spin);
  }
}

TEST_F(GroundTest, SightSeesTargetsAheadWithinItsLengthAndRadius) {
  struct Case {
    const char* what;
    int32_t tx, tz;  // target, thousandths; the looking element is at the origin
    int32_t heading, offset, k;
    int32_t seen;
  } cases[] = {
      {"ahead within length and radius", 0, 5000, 0, 0, 128, 1},
      {"behind", 0, -5000, 0, 0, 128, -1},
      {"beyond the length", 0, 12000, 0, 0, 128, -1},
      {"beside the line", 3000, 5000, 0, 0, 128, -1},
      {"beside the line, sight radius 8 times the target's", 3000, 5000, 0, 0, 1024, 1},
      {"turned a quarter, looking along -x", -5000, 0, 46080, 0, 128, 1},
      {"rotation offset turns the sight", -5000, 0, 0, 46080, 128, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reset();
    el(1).flags = flag::kOn | (c.offset ? flag::kRotationOffset : 0);
    el(1).rotation_y = c.heading;
    el(1).rotation_offset_y = c.offset;
    el(2).flags = flag::kOn;
    el(2).radius = 500;
    set_position(2, c.tx * kUnit, 0, c.tz * kUnit);
    go({"x=sight(element#1, " + num(10000 * kUnit) + ", " + num(c.k) + ", element#2)"});
    EXPECT_EQ(result(), c.seen);
  }
  el(2).flags = 0;
  go({"x=sight(element#1, " + num(10000 * kUnit) + ", 128, element#2)"});
  EXPECT_EQ(result(), -1);  // the target is off
}

TEST_F(GroundTest, BottomOfModelsAndVisuals) {
  // X model: the box's minimum y.
  give_frames(1, 40, 1, kind::kModel);
  el(1).area[4] = -700;
  go({"x=bottom(element#1)"});
  EXPECT_EQ(result(), -700 * kUnit);

  // Visual: its vertex table, the address given with bit 31 set.
  const int32_t vertices[6] = {0, -300, 0, 100, 200, 400};
  const int32_t table = aspect_heap_copy(vertices, sizeof vertices);
  ASSERT_NE(table, 0);
  give_frames(2, 41, 1, kind::kVisual);
  arena().objects[41].ints()[6] = 2;
  arena().objects[41].ints()[7] = static_cast<int32_t>(static_cast<uint32_t>(table) | 0x80000000u);
  el(2).scale_x = el(2).scale_y = el(2).scale_z = 2000;
  go({"x=bottom(element#2)"});
  EXPECT_EQ(result(), -600 * kUnit);
  // Tipped a quarter about x: the height is -z.
  el(2).rotation_x = 46080;
  go({"x=bottom(element#2)"});
  EXPECT_EQ(result(), -800 * kUnit);

  struct Case {
    const char* what;
    int32_t count, address;
  } cases[] = {{"no table", 0, 0}, {"table outside the arena", 2, 0x1000}, {"count past the arena", 0x7fffffff, table}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    arena().objects[41].ints()[6] = c.count;
    arena().objects[41].ints()[7] = c.address;
    go({"x=7", "x=bottom(element#2)"});
    EXPECT_EQ(result(), 0);
  }
  give_frames(3, 42, 1, kind::kFlatShape);
  el(3).area[4] = -700;
  go({"x=7", "x=bottom(element#3)"});
  EXPECT_EQ(result(), 0);
}

TEST_F(GroundTest, ClonedModelReferencesDoNothing) {
  select_ground(ground_square(5000, [](int32_t, int32_t z) { return z; }));
  select_volume(box_volume_faces());
  set_position(1, 100, 200, 300);
  set_velocity(1, 512000, 5, 6);
  el(1).flags = flag::kOn;
  el(1).radius = 100000;
  el(2).flags = flag::kOn;
  const std::string c = cloned(ref(1));
  const std::string calls[] = {
      "x=ground_level(" + c + ")",
      "x=agl(" + c + ")",
      "x=ground_slope(" + c + ")",
      "x=bottom(" + c + ")",
      "x=inside_area_xz(" + c + ", -1000000, 1000000, -1000000, 1000000)",
      "x=inside_volume(" + c + ")",
      "x=sight(" + c + ", 5120000, 128, element#2)",
      "x=sight(element#2, 5120000, 128, " + c + ")",
      "x=over_ground_slope(" + c + ", 5, 5)",
      "x=boundary_rebound(" + c + ", 100000000)",
      "x=volume_rebound(" + c + ", 100, 0, 0)",
      "x=volume_slide(" + c + ", 100, 0, 0, -1)",
      "over_ground(" + c + ", 5)",
      "over_ground_g(" + c + ", 5, 5)",
      "rebound(" + c + ", element#2)",
      "rebound(element#2, " + c + ")",
      "rebound_yr(" + c + ", element#2)",
      "ground_set(" + c + ")",
      "volume_set(" + c + ")",
  };
  const ElementRecord before = el(1);
  const ElementRecord other = el(2);
  for (const std::string& call : calls) {
    SCOPED_TRACE(call);
    go({"x=7", call});
    EXPECT_EQ(result(), call.starts_with("x=") ? 0 : 7);
    EXPECT_EQ(std::memcmp(&el(1), &before, sizeof before), 0);
    EXPECT_EQ(std::memcmp(&el(2), &other, sizeof other), 0);
    EXPECT_EQ(ground_state().ground, ref(kGround));
    EXPECT_EQ(ground_state().volume, ref(kVolume));
  }
}

}  // namespace
}  // namespace vexor::test
