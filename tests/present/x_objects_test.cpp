// X objects on a loaded scene: loading, cloning, borrowing and killing
// entries, positions against reference objects, and the axis-angle register
// read back as an angle and an axis and handed to X objects and elements.
#include "present/x_objects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>

#include "builtins/element_state.h"
#include "builtins/motion_vector.h"
#include "core/element_record.h"
#include "core/engine_state.h"
#include "present/scene.h"
#include "present/scene_rig.h"
#include "present/x_object_builtins.h"
#include "world/line_fields.h"
#include "world/references.h"
#include "world/scramble.h"

namespace vexor::test {
namespace {

// Indices of the three lines that SetUp loads, in that order: a full-size camera, the X model, and
// a small second camera that the last test turns by the register.
constexpr int kCamera = 0, kModel = 1, kTurned = 2;
// Fixed-point unit for positions. A unit rotation axis also reads back as kMetre, so 0.5 m is
// kMetre / 2 = 256000.
constexpr int32_t kMetre = 512000;
// Angle unit, so a half turn is 180 * kDegree = 92160 and a full turn 184320.
constexpr int32_t kDegree = 512;

// A text X file holding one triangle with corners (0,0,0), (0,1,0) and (1,0,0). Its box therefore
// has max.y 1 and min.z 0, which the packaged-file test checks.
const char* const kTinyModel = R"(xof 0303txt 0032
Mesh Tiny { 3; 0;0;0;, 0;1;0;, 1;0;0;; 1; 3;0,1,2;; }
)";

class XObjects : public ::testing::Test {
 protected:
  // The model file must exist before field 2 of the model line points at it, or the load would not
  // find it. The child count is taken after loading, so each test can check that killing its
  // objects leaves the scene graph as it started.
  void SetUp() override {
    rig.dir.write("xvisuals/tiny.x", kTinyModel);
    std::string model = rig.line(kModelType);
    set_line_field(&model, 2, rig.path("xvisuals/tiny.x"));
    rig.load({rig.line(kCameraType, "0/0/639/479/0/20&40/8"), model, rig.line(kCameraType, "0/0/9/9/0/20&40/8")});
    children_at_start = scene().main_scene->children().size();
  }
  // Clones the model element with parent 0, which puts the clone at the top level; the result is a
  // cloned-model reference.
  int32_t clone() { return call(builtin_x_clone, 0, element_ref(kModel)); }

  SceneRig rig;
  size_t children_at_start = 0;
};

// A freed entry must be handed out again at once, so ten thousand clone/kill rounds never grow the
// table.
TEST_F(XObjects, CloneMoveAndKillTenThousandTimesLeavesTheTableAsItWas) {
  const int32_t first = clone();
  ASSERT_TRUE(is_cloned_model_ref(first));
  call(builtin_x_kill, first);
  for (int32_t i = 0; i < 10000; ++i) {
    const int32_t x = clone();
    // The freed entry is taken again every time.
    ASSERT_EQ(x, first) << i;
    // The clone is moved before it is killed, so the kill tears down a frame that has been
    // changed, not only a fresh one.
    call(builtin_position_set, x, i, -i, 7);
    call(builtin_x_kill, x);
  }
  EXPECT_EQ(x_object_count(), 0);
  EXPECT_EQ(scene().main_scene->children().size(), children_at_start);
  // After the kill, the stale reference resolves to no frame.
  EXPECT_EQ(x_object_frame(first), nullptr);
}

// Clones take indices 0, 1 and 2 in order. The count is the highest live index plus one.
TEST_F(XObjects, EntriesAreReusedAndTheCountShrinksWhenTheLastGoes) {
  const int32_t a = clone(), b = clone(), c = clone();
  EXPECT_EQ(cloned_model_index(a), 0);
  EXPECT_EQ(cloned_model_index(c), 2);
  call(builtin_x_kill, b);
  EXPECT_EQ(x_object_count(), 3) << "a hole in the middle keeps the count";
  EXPECT_EQ(clone(), b) << "the hole is filled first";
  // c is the last entry, so killing it drops the count from 3 to 2.
  call(builtin_x_kill, c);
  EXPECT_EQ(x_object_count(), 2);
  // A second kill of c, a reference with no cloned bit, and a cloned reference far past the table
  // are all ignored without changing the count.
  call(builtin_x_kill, c);  // twice: nothing left to kill
  call(builtin_x_kill, 12345);
  call(builtin_x_kill, static_cast<int32_t>(kClonedModelBit | 4000));
  EXPECT_EQ(x_object_count(), 2);
  call(builtin_x_kill, a);
  call(builtin_x_kill, b);
  EXPECT_EQ(x_object_count(), 0);
  EXPECT_EQ(scene().main_scene->children().size(), children_at_start);
  // Only X-model elements can be cloned.
  EXPECT_EQ(call(builtin_x_clone, 0, element_ref(kCamera)), 0);
  // An X object reference is not an element either, so it cannot be a clone source.
  EXPECT_EQ(call(builtin_x_clone, 0, a), 0);
}

// The parent stands at (1, 2, 3) m and the child at (10, 0, -0.5) m inside it. Against the world
// (reference 0), x reads 1 + 10 = 11 m and z reads 3 - 0.5 = 2.5 m. Against the parent, the
// child's own offsets come back.
TEST_F(XObjects, ChildrenArePlacedAgainstTheirParentAndReadAgainstAnyReference) {
  const int32_t parent = clone();
  const int32_t child = call(builtin_x_clone, parent, element_ref(kModel));
  ASSERT_NE(child, 0);
  EXPECT_EQ(x_object_frame(child)->parent(), x_object_frame(parent));
  EXPECT_EQ(call(builtin_x_clone, static_cast<int32_t>(kClonedModelBit | 77), element_ref(kModel)), 0)
      << "a parent that is no X object";
  EXPECT_EQ(call(builtin_x_clone, element_ref(kCamera), element_ref(kModel)), 0) << "an element is no parent";
  call(builtin_position_set, parent, 1 * kMetre, 2 * kMetre, 3 * kMetre);
  call(builtin_position_set, child, 10 * kMetre, 0, -kMetre / 2);
  struct Case {
    // axis is 0 to 2 for x, y, z; reference 0 means the world.
    int32_t axis, reference, expected;
  } cases[] = {{0, 0, 11 * kMetre}, {1, 0, 2 * kMetre}, {2, 0, 3 * kMetre - kMetre / 2},
               {0, parent, 10 * kMetre}, {2, parent, -kMetre / 2}, {3, 0, 0}, {-1, 0, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(call(builtin_position, child, c.axis, c.reference), c.expected) << c.axis << " " << c.reference;
  EXPECT_EQ(call(builtin_position, child, 0, element_ref(kCamera)), 0) << "an element is no reference";
  EXPECT_EQ(call(builtin_position, element_ref(kCamera), 0, 0), 0) << "a camera is no X model";
  // The element built-ins see an X object's place in its parent.
  EXPECT_EQ(call(builtin_position_x, child), 10 * kMetre);
  // position_set on an element writes its fields.
  call(builtin_position_set, element_ref(kCamera), 5, 6, 7);
  EXPECT_EQ(rig.element(kCamera).position_y, 6);
  // Hiding and disabling an X object switch its render and pick options.
  call(builtin_hide, child);
  call(builtin_disable, child);
  EXPECT_EQ(x_object_frame(child)->traversal, 0u);
  call(builtin_show, child);
  EXPECT_EQ(x_object_frame(child)->traversal, rm::kTraverseRender);
  // The child hangs under the parent, so killing the parent removes both from the main scene.
  call(builtin_x_kill, parent);
  EXPECT_EQ(scene().main_scene->children().size(), children_at_start);
}

TEST_F(XObjects, BorrowedPartsStayWithTheirElement) {
  rm::Frame* own = rig.frame_of(kModel);
  ASSERT_NE(own, nullptr);
  // With every index -1, the entry wraps the element's own frame rather than a clone. Asking again
  // returns the same entry.
  const int32_t x = call(builtin_x_element_get, element_ref(kModel), -1, -1, -1, -1);
  ASSERT_TRUE(is_cloned_model_ref(x));
  EXPECT_EQ(x_object_frame(x), own);
  EXPECT_EQ(call(builtin_x_element_get, element_ref(kModel), -1, -1, -1, -1), x) << "asked again, the same entry";
  // Index 0 selects the first child frame of the element. Index 5 finds none and yields 0.
  const int32_t part = call(builtin_x_element_get, element_ref(kModel), 0, -1, -1, -1);
  ASSERT_NE(part, 0);
  EXPECT_EQ(x_object_frame(part)->parent(), own);
  EXPECT_EQ(call(builtin_x_element_get, element_ref(kModel), 5, -1, -1, -1), 0) << "no sixth child";
  EXPECT_EQ(call(builtin_x_element_get, x, -1, -1, -1, -1), 0) << "an X object is no element";
  // Killing a borrowed entry frees only the table slot; the element keeps its part.
  call(builtin_x_kill, part);
  EXPECT_EQ(own->children().size(), 1u) << "killing a borrowed entry leaves the part";
  // Releasing the table detaches no borrowed frame, and the count falls to zero.
  x_objects_release();
  EXPECT_EQ(own->parent(), scene().main_scene.get()) << "tear-down leaves borrowed frames";
  EXPECT_EQ(x_object_count(), 0);
}

TEST_F(XObjects, APackagedFileLoadsThroughTempxAndAMissingOneGivesTheDefault) {
  std::filesystem::create_directories(rig.path("pkg"));
  // The scrambled copy no longer starts with the X header, so a plain text load would fail on it.
  ASSERT_TRUE(scrambled_copy(rig.path("xvisuals/tiny.x"), rig.path("pkg/tiny.x"), false));
  ASSERT_NE(rig.dir.read("pkg/tiny.x").substr(0, 4), "xof ");
  // Stand-alone mode is on only for this load, which restores the file through tempx.x and then
  // deletes that copy.
  engine().stand_alone = true;
  const int32_t packed = x_object_load(rig.path("pkg/tiny.x"), 0);
  engine().stand_alone = false;
  ASSERT_NE(packed, 0);
  EXPECT_FALSE(std::filesystem::exists(rig.path("pkg/tempx.x"))) << "the restored copy is deleted";
  const rm::Box tiny = x_object_frame(packed)->hierarchy_box();
  EXPECT_FLOAT_EQ(tiny.max.y, 1);
  EXPECT_FLOAT_EQ(tiny.min.z, 0);
  // The kit's default model is a unit cube.
  const int32_t fallback = x_object_load(rig.path("xvisuals/none.x"), 0);
  ASSERT_NE(fallback, 0);
  EXPECT_FLOAT_EQ(x_object_frame(fallback)->hierarchy_box().max.z, 0.5f);
}

// Axis components are left unnormalised; angle is in kDegree units.
struct Turn {
  int32_t x, y, z, angle;
};

// The turns cover unnormalised axes, a zero angle, a turn past half a turn, and opposite z axes.
const Turn kTurns[] = {{0, 1, 0, 90 * kDegree},  {1, 0, 0, 30 * kDegree},   {0, 0, 5, 45 * kDegree},
                       {1, 1, 0, 120 * kDegree}, {-2, 3, 1, 200 * kDegree}, {0, 1, 0, 0},
                       {0, 0, 1, 90 * kDegree},  {0, 0, -1, 90 * kDegree}};

TEST_F(XObjects, TheRegisterReadsBackAsAnAngleAndAnAxis) {
  const int32_t x = clone();
  for (const Turn& t : kTurns) {
    call(builtin_rotation_axis_set, t.x, t.y, t.z, t.angle);
    call(builtin_orientation_set, x);
    // Turns beyond half a turn read as the shorter turn the other way.
    const int32_t angle = t.angle > 180 * kDegree ? 360 * kDegree - t.angle : t.angle;
    const float sign = t.angle > 180 * kDegree ? -1.0f : 1.0f;
    EXPECT_NEAR(call(builtin_rotation_angle, x, 0), angle, 2) << t.angle;
    // A zero turn has no defined axis, so only its angle is checked.
    if (t.angle == 0) continue;
    // For (-2, 3, 1) the length is about 3.742. With the axis flipped for 200°, x reads about
    // 0.534 * kMetre, near 273700.
    const float length = std::sqrt(float(t.x * t.x + t.y * t.y + t.z * t.z));
    const int32_t axis[] = {t.x, t.y, t.z};
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(call(builtin_rotation_axis, k), sign * float(axis[k]) / length * kMetre, 64) << t.angle << " " << k;
  }
  // A zero axis is the z axis.
  call(builtin_rotation_axis_set, 0, 0, 0, 90 * kDegree);
  call(builtin_orientation_set, x);
  EXPECT_NEAR(call(builtin_rotation_angle, x, 0), 90 * kDegree, 2);
  EXPECT_NEAR(call(builtin_rotation_axis, 2), kMetre, 64);
  rm::Vec3 direction, up;
  // Direction and up are measured in the parent's frame, the same frame the register was applied
  // in.
  x_object_frame(x)->orientation(x_object_frame(x)->parent(), direction, up);
  EXPECT_NEAR(direction.z, 1, 1e-5) << "turning about z keeps the direction";
  // Adding turns about one axis adds their angles; against a reference
  // turned the same way nothing is left.
  call(builtin_rotation_axis_set, 0, 1, 0, 30 * kDegree);
  call(builtin_rotation_axis_add, 0, 1, 0, 60 * kDegree);
  call(builtin_orientation_set, x);
  EXPECT_NEAR(call(builtin_rotation_angle, x, 0), 90 * kDegree, 2);
  // A new clone turned by the same register gives a zero angle when measured against it.
  const int32_t same = clone();
  call(builtin_orientation_set, same);
  EXPECT_NEAR(call(builtin_rotation_angle, x, same), 0, 2);
  // Axis index 3 is out of range and reads 0.
  EXPECT_EQ(call(builtin_rotation_axis, 3), 0);
}

TEST_F(XObjects, AnElementTurnedByTheRegisterFacesLikeAnXObjectTurnedByIt) {
  const int32_t x = clone();
  for (const Turn& t : kTurns) {
    call(builtin_rotation_axis_set, t.x, t.y, t.z, t.angle);
    call(builtin_orientation_set, x);
    call(builtin_orientation_set, element_ref(kTurned));
    rm::Vec3 direction, up;
    x_object_frame(x)->orientation(x_object_frame(x)->parent(), direction, up);
    const motion::Facing f = motion::element_facing(rig.element(kTurned));
    // The element turns by the engine's sine table, in steps of an eighth of a degree.
    const float one = 65536;
    EXPECT_NEAR(f.forward.x / one, direction.x, 5e-3) << t.angle;
    EXPECT_NEAR(f.forward.y / one, direction.y, 5e-3) << t.angle;
    EXPECT_NEAR(f.forward.z / one, direction.z, 5e-3) << t.angle;
    EXPECT_NEAR(f.up.x / one, up.x, 5e-3) << t.angle;
    EXPECT_NEAR(f.up.y / one, up.y, 5e-3) << t.angle;
    EXPECT_NEAR(f.up.z / one, up.z, 5e-3) << t.angle;
  }
}

}  // namespace
}  // namespace vexor::test
