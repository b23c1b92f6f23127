// Element state built-ins run through compiled brains: the component
// families, bit sets, storage bounds, and bad element references.
#include <gtest/gtest.h>

#include <cstring>

#include "builtin_fixture.h"
#include "builtins/subsystem_hooks.h"
#include "fixed/random.h"
#include "core/arena.h"
#include "world/element_types.h"
#include "world/references.h"

namespace vexor::test {
namespace {

class ElementStateTest : public BuiltinTest {};

// One statement on element 2 (element#1 from the running element 1), then a
// check of one record integer and of x.
struct FieldCase {
  const char* statement;
  int field;           // record integer of element 2 checked afterwards
  int32_t before;      // its value before the statement
  int32_t after;
  int32_t x = 0;       // expected x
};

TEST_F(ElementStateTest, FieldBuiltinsReadAndWriteTheirField) {
  // Credits and score share one field; state and signal return the field ANDed with the mask (0xC3
  // & 0x41 = 0x41) and their setters OR it in (0x4 | 3 = 7); register 23 reaches the credits field
  // and register 26 the radius field; status reports bit 0, show and hide change 0x40, enable and
  // disable 0x2, and off clears 0x1.
  const FieldCase cases[] = {
      {"x=position_x(element#1)", field::kPositionX, 1234, 1234, 1234},
      {"position_y_add(element#1, 10)", field::kPositionX + 1, 5, 15},
      {"position_z_set(element#1, -7)", field::kPositionX + 2, 5, -7},
      {"position_x_add(element#1, 1)", field::kPositionX, 2147483647, -2147483647 - 1},
      {"x=rotation_y(element#1)", field::kRotationX + 1, -1, -1, 184319},
      {"x=rotation_z(element#1)", field::kRotationX + 2, 184320 * 2 + 5, 184320 * 2 + 5, 5},
      {"rotation_x_add(element#1, 184320)", field::kRotationX, 10, 184330},
      {"rotation_y_set(element#1, -3)", field::kRotationX + 1, 0, -3},
      {"x=velocity_z(element#1)", field::kVelocityX + 2, -99, -99, -99},
      {"velocity_x_add(element#1, -4)", field::kVelocityX, 1, -3},
      {"velocity_y_set(element#1, 8)", field::kVelocityX + 1, 1, 8},
      {"x=spin_x(element#1)", field::kSpinX, 77, 77, 77},
      {"spin_z_add(element#1, 3)", field::kSpinX + 2, 1, 4},
      {"spin_y_set(element#1, 6)", field::kSpinX + 1, 1, 6},
      {"x=credits(element#1)", field::kCredits, 42, 42, 42},
      {"x=score(element#1)", field::kCredits, 43, 43, 43},
      {"credits_add(element#1, 8)", field::kCredits, 2, 10},
      {"score_add(element#1, -3)", field::kCredits, 2, -1},
      {"score_set(element#1, 9)", field::kCredits, 2, 9},
      {"x=element_id(element#1)", field::kElementId, 0x30, 0x30, 0x30},
      {"element_id_set(element#1, 12)", field::kElementId, 0, 12},
      {"x=timer(element#1)", field::kTimer, 300, 300, 300},
      {"timer_set(element#1, 3)", field::kTimer, 300, 3},
      {"x=state(element#1, 0x41)", field::kFlags, 0xC3, 0xC3, 0x41},
      {"state_set(element#1, 0x100)", field::kFlags, 0x1, 0x101},
      {"x=signal(element#1, 6)", field::kSignals, 0xC, 0xC, 4},
      {"signal_set(element#1, 3)", field::kSignals, 0x4, 0x7},
      {"x=radius(element#1)", field::kRadius, 1500, 1500, 1500 * 512},
      {"x=radius_max(element#1)", field::kRadiusMax, 2, 2, 1024},
      {"x=register(element#1, 23)", field::kCredits, 5, 5, 5},
      {"register_set(element#1, 26, 11)", field::kRadius, 0, 11},
      {"x=status(element#1)", field::kFlags, 0x41, 0x41, 1},
      {"x=status(element#1)", field::kFlags, 0x40, 0x40, 0},
      {"show(element#1)", field::kFlags, 0x1, 0x41},
      {"hide(element#1)", field::kFlags, 0x41, 0x1},
      {"disable(element#1)", field::kFlags, 0x1, 0x3},
      {"enable(element#1)", field::kFlags, 0x3, 0x1},
      {"off(element#1)", field::kFlags, 0x41, 0x40},
  };
  // Adds wrap in 32 bits (2147483647 + 1 gives -2147483648); rotation reads reduce modulo 184320
  // (-1 reads 184319, 2*184320+5 reads 5) while rotation adds do not (10+184320 stays 184330);
  // radius reads are scaled by 512 (1500 reads 768000, radius_max 2 reads 1024).
  for (const FieldCase& c : cases) {
    SCOPED_TRACE(c.statement);
    reset();
    // ints() views the record as integers indexed by field number, which lets one case table cover
    // every family.
    el(2).ints()[c.field] = c.before;
    run({c.statement});
    EXPECT_EQ(el(2).ints()[c.field], c.after);
    EXPECT_EQ(x(), c.x);
  }
}

// Worked: mask 0xF0000001 XOR 0x0FFFFFFF is 0xFFFFFFFE, so ANDing 0xF00000FF with it clears only
// bit 0 and keeps the top bits the mask names, giving 0xF00000FE.
TEST_F(ElementStateTest, ResetMasksKeepTheTopBitsTheyName) {
  struct Case {
    const char* builtin;
    int field;
    int32_t mask;
    int32_t before, after;
  } cases[] = {
      // Mask 1 clears bit 0 and, through the XOR with 0x0FFFFFFF, bits 28..31.
      {"state_reset", field::kFlags, 0x1, static_cast<int32_t>(0xF00000FF), 0xFE},
      {"state_reset", field::kFlags, static_cast<int32_t>(0xF0000001), static_cast<int32_t>(0xF00000FF),
       static_cast<int32_t>(0xF00000FE)},
      {"state_reset", field::kFlags, 0x40, 0x0FFFFFFF, 0x0FFFFFBF},
      {"signal_reset", field::kSignals, 0x1, static_cast<int32_t>(0xF00000FF), 0xFE},
      {"signal_reset", field::kSignals, static_cast<int32_t>(0xF0000001), static_cast<int32_t>(0xF00000FF),
       static_cast<int32_t>(0xF00000FE)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.builtin) + " " + std::to_string(c.mask));
    reset();
    el(2).ints()[c.field] = c.before;
    run({std::string(c.builtin) + "(element#1, " + num(c.mask) + ")"});
    EXPECT_EQ(el(2).ints()[c.field], c.after);
  }
}

TEST_F(ElementStateTest, StorageNumbersOutsideTheirRangeReadZeroAndWriteNothing) {
  // Local 127 is the integer at byte 512, the first of the locals area.
  el(2).locals_storage[0] = 555;
  // Local n is locals integer 127 - n, so local 127 is locals_storage[0]; registers are record
  // integers 0..255, and pockets are bytes starting at record integer 45, read unsigned, so pocket
  // 843 is the record's last byte and reads 0x99.
  el(2).ints()[0] = 1;
  el(2).ints()[255] = static_cast<int32_t>(0x99000002u);  // pocket 843 is its top byte
  el(2).ints()[45] = 0x04030201;                          // pockets 0..3
  struct Case {
    const char* expression;
    int32_t x;
  } reads[] = {
      {"local(element#1, 127)", 555}, {"local(element#1, 128)", 0},  {"local(element#1, -1)", 0},
      {"register(element#1, 255)", static_cast<int32_t>(0x99000002u)}, {"register(element#1, 256)", 0}, {"register(element#1, -1)", 0},
      {"pocket(element#1, 0)", 1},    {"pocket(element#1, 3)", 4},    {"pocket(element#1, 843)", 0x99},
      {"pocket(element#1, 844)", 0},  {"pocket(element#1, -1)", 0},
  };
  for (const auto& c : reads) {
    SCOPED_TRACE(c.expression);
    run({std::string("x=") + c.expression});
    EXPECT_EQ(x(), c.x);
  }

  const char* ignored_writes[] = {"local_set(element#1, 128, 7)", "local_set(element#1, -1, 7)",
                                  "register_set(element#1, 256, 7)", "register_set(element#1, -1, 7)",
                                  "pocket_set(element#1, 844, 7)", "pocket_add(element#1, -1, 7)"};
  for (const char* statement : ignored_writes) {
    SCOPED_TRACE(statement);
    // Every out-of-range index must leave all bytes as they were; the snapshot spans el(1) through
    // el(4), so a write that spills into a neighbouring record is caught too.
    ElementRecord before[4];
    std::memcpy(before, &el(1), sizeof before);
    run({statement});
    ElementRecord after[4];
    std::memcpy(after, &el(1), sizeof after);
    local(after[0], 0) = local(before[0], 0);  // x is the running brain's own
    EXPECT_EQ(std::memcmp(before, after, sizeof before), 0);
  }
}

// Local 0 is locals integer 127, whose top byte is pocket 843: local_set writes 8, then pocket_set
// keeps only the low byte of 0x1FF, giving 0xFF000008; pocket 2 set to 250 then added 10 wraps to
// 4 without carrying into pocket 3.
TEST_F(ElementStateTest, StorageWritesReachTheirBytes) {
  run({"local_set(element#1, 127, 9)", "local_set(element#1, 0, 8)", "pocket_set(element#1, 843, 0x1FF)",
       "pocket_set(element#1, 2, 250)", "pocket_add(element#1, 2, 10)", "x=pocket(element#1, 2)"});
  EXPECT_EQ(el(2).locals_storage[0], 9);
  // Pocket 843 is the top byte of local 0.
  EXPECT_EQ(el(2).locals_storage[127], static_cast<int32_t>(0xFF000008u));
  EXPECT_EQ(reinterpret_cast<uint8_t*>(&el(2))[1023], 0xFF);
  EXPECT_EQ(x(), 4);  // 250 + 10 modulo 256
  EXPECT_EQ(el(2).pockets[3], 0);
}

// x, y and z are the running element's locals 0, 1 and 2, in declaration order.
TEST_F(ElementStateTest, LocalZeroIsTheFirstDeclaredVariable) {
  run({"x=5", "y=local(element, 0)", "local_set(element, 2, 13)"});
  EXPECT_EQ(y(), 5);
  EXPECT_EQ(local(el(1), 2), 13);
}

// Cell numbers are taken modulo 2048 both ways: 2048 reads cell 0, -1 reads cell 2047, 2049 sets
// cell 1 to 5 and adding 4 makes it 9, and 4095 adds 1 to cell 2047.
TEST_F(ElementStateTest, GlobalCellsAreNumberedModulo2048) {
  arena().globals[0] = 31;
  arena().globals[2047] = 32;
  run({"x=global(2048)", "y=global(-1)", "global_set(2049, 5)", "global_add(1, 4)", "global_add(4095, 1)"});
  EXPECT_EQ(x(), 31);
  EXPECT_EQ(y(), 32);
  EXPECT_EQ(arena().globals[1], 9);
  EXPECT_EQ(arena().globals[2047], 33);
}

// The hook receives the reduced cell number, 2 for 2050, along with the value.
TEST_F(ElementStateTest, GlobalSetReachesTheNetworkHook) {
  static int32_t sent[2];
  subsystem_hooks().global_set_network = [](int32_t cell, int32_t value) {
    sent[0] = cell;
    sent[1] = value;
  };
  run({"global_set(2050, 6)"});
  EXPECT_EQ(sent[0], 2);
  EXPECT_EQ(sent[1], 6);
}

// All three axes are copied from element 2 to element 3; the rotation copy adds the source's
// rotation offset only when the source has kRotationOffset set, so 40 + 100 becomes 140 in the
// second run.
TEST_F(ElementStateTest, CopiesTakeTheWholeTriple) {
  for (int i = 0; i < 3; ++i) {
    el(2).ints()[field::kPositionX + i] = 10 + i;
    el(2).ints()[field::kVelocityX + i] = 20 + i;
    el(2).ints()[field::kSpinX + i] = 30 + i;
    el(2).ints()[field::kRotationX + i] = 40 + i;
    el(2).ints()[field::kRotationOffsetX + i] = 100;
  }
  run({"position_copy(element#1, element#2)", "velocity_copy(element#1, element#2)",
       "spin_copy(element#1, element#2)", "rotation_copy(element#1, element#2)"});
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(el(3).ints()[field::kPositionX + i], 10 + i);
    EXPECT_EQ(el(3).ints()[field::kVelocityX + i], 20 + i);
    EXPECT_EQ(el(3).ints()[field::kSpinX + i], 30 + i);
    EXPECT_EQ(el(3).ints()[field::kRotationX + i], 40 + i);  // offset off: not added
  }
  el(2).flags |= flag::kRotationOffset;
  run({"rotation_copy(element#1, element#2)"});
  for (int i = 0; i < 3; ++i) EXPECT_EQ(el(3).ints()[field::kRotationX + i], 140 + i);
}

TEST_F(ElementStateTest, RandomPositionWithEqualBoundsDrawsNothing) {
  // An unchanged random cursor shows that equal bounds set the position without drawing a number.
  int32_t cursor = random_state().cursor;
  run({"random_position_xz(element#1, 5000, 5000, -7, -7)"});
  EXPECT_EQ(el(2).position_x, 5000);
  EXPECT_EQ(el(2).position_z, -7);
  EXPECT_EQ(random_state().cursor, cursor);

  // Reversed bounds are not swapped: the first bound is taken.
  run({"random_position_xz(element#1, 9, 3, 100, 200)"});
  EXPECT_EQ(el(2).position_x, 9);
  EXPECT_GE(el(2).position_z, 100);
  EXPECT_LE(el(2).position_z, 200);
}

// on sets kOn, moves the current frame back to the first frame (12 back to 10) and calls the sound
// start hook once; off calls the stop hook unless kSoundMode is set, and in either case clears
// only kOn.
TEST_F(ElementStateTest, OnRestartsFrameAndSoundOffKeepsSoundInSoundMode) {
  static int starts, stops;
  starts = stops = 0;
  subsystem_hooks().element_sound_start = [](ElementRecord&) { ++starts; };
  subsystem_hooks().element_sound_stop = [](ElementRecord&) { ++stops; };
  give_frames(2, 10, 3, kind::kSprite);
  el(2).current_frame = object_ref(12);
  run({"on(element#1)"});
  EXPECT_EQ(el(2).flags & flag::kOn, flag::kOn);
  EXPECT_EQ(el(2).current_frame, object_ref(10));
  EXPECT_EQ(starts, 1);

  run({"off(element#1)"});
  EXPECT_EQ(stops, 1);
  el(2).flags = flag::kOn | flag::kSoundMode;
  run({"off(element#1)"});
  EXPECT_EQ(stops, 1);
  EXPECT_EQ(el(2).flags, flag::kSoundMode);
}

// type gives a number per kind of the current frame: 6 for a counter, 0 for a camera and -1 for a
// tag it does not know.
TEST_F(ElementStateTest, TypeReportsTheKindOfTheCurrentFrame) {
  give_frames(2, 0, 1, kind::kCounter);
  give_frames(3, 1, 1, kind::kCamera);
  give_frames(4, 2, 1, pack_kind_tag(".zzz"));
  run({"x=type(element#1)", "y=type(element#2)", "z=type(element#3)"});
  EXPECT_EQ(x(), 6);
  EXPECT_EQ(y(), 0);
  EXPECT_EQ(local(el(1), 2), -1);
}

// Cloned-model references reach their hooks and nothing else.
TEST_F(ElementStateTest, ClonedModelReferencesUseTheModelHooks) {
  static int32_t shown_model, picked_model;
  static bool shown, picked;
  shown_model = picked_model = -1;
  // hide and disable reach the render and pick hooks with false, show and enable with true.
  subsystem_hooks().cloned_model_render_enable = [](int32_t m, bool on) { shown_model = m, shown = on; };
  subsystem_hooks().cloned_model_pick_enable = [](int32_t m, bool on) { picked_model = m, picked = on; };
  subsystem_hooks().cloned_model_position = [](int32_t m, int axis, double* out) {
    *out = m == 5 ? 1.5 + axis : 0;
    return m == 5;
  };
  // The top bit set marks a cloned model, here model 5; its position comes from the hook and is
  // scaled by 512000, so axis 0 at 1.5 reads 768000 and axis 2 at 3.5 reads 1792000.
  const int32_t model = static_cast<int32_t>(0x80000005u);
  local(el(1), 2) = model;
  run({"x=position_x(z)", "y=position_z(z)", "hide(z)", "disable(z)"});
  EXPECT_EQ(x(), 768000);
  EXPECT_EQ(y(), 1792000);
  EXPECT_EQ(shown_model, 5);
  EXPECT_FALSE(shown);
  EXPECT_EQ(picked_model, 5);
  EXPECT_FALSE(picked);
  run({"show(z)", "enable(z)", "x=position_y(z+1)"});
  EXPECT_TRUE(shown);
  EXPECT_TRUE(picked);
  EXPECT_EQ(x(), 0);  // model 6 does not exist
}

// Every element built-in given a value that is not a record start inside
// the element table reads 0 (type: -1) and changes no record.
TEST_F(ElementStateTest, BadReferencesReadZeroAndChangeNothing) {
  const int32_t table = ref(0);
  const int32_t bad[] = {0,
                         table + 4,                              // unaligned
                         ref(3) + 512,                           // inside a record
                         static_cast<int32_t>(0x80000003u),      // cloned model
                         table - kElementRecordBytes,            // below the table
                         table + kMaxElements * kElementRecordBytes,  // past its end
                         -1};
  const char* reads[] = {
      "position_x(z)", "rotation_y(z)", "velocity_z(z)", "spin_x(z)", "status(z)", "credits(z)",
      "score(z)", "element_id(z)", "state(z, -1)", "signal(z, -1)", "timer(z)", "local(z, 0)",
      "register(z, 0)", "pocket(z, 0)", "radius(z)", "radius_max(z)", "animation_frame(z)",
      "last_animation_frame(z)", "animate(z, 1, 1, 256)", "element_index(z, 1)", "distance(z, element)",
      "distance(element, z)", "distance_xz(z, element)", "direction_xz(element, z)", "dimension_abs(z, 1)",
      "nearest_element(z, -1)", "random_element(z)", "on_list(z, 3, 1)", "on_range(z, element#3)",
      "element_find(z, -1, 1, 1)", "execute(z)"};
  const char* writes[] = {
      "position_x_add(z, 1)", "position_y_set(z, 1)", "position_copy(z, element)", "position_copy(element, z)",
      "random_position_xz(z, 1, 9, 1, 9)", "rotation_z_add(z, 1)", "rotation_copy(element, z)",
      "velocity_x_set(z, 1)", "velocity_copy(element, z)", "spin_y_add(z, 1)", "spin_copy(element, z)",
      "on(z)", "off(z)", "show(z)", "hide(z)", "enable(z)", "disable(z)", "credits_add(z, 1)",
      "score_set(z, 1)", "element_id_set(z, 1)", "state_set(z, 1)", "state_reset(z, 1)", "signal_set(z, 1)",
      "signal_reset(z, 1)", "timer_set(z, 1)", "local_set(z, 0, 1)", "register_set(z, 0, 1)",
      "pocket_set(z, 0, 1)", "pocket_add(z, 0, 1)", "animation_frame_set(z, 1)", "frame_refresh(z)"};
  // Every record is on and shown, matches any id, has its own position and no brain, so a built-in
  // that wrongly accepted a bad value would find something to read, change or run.
  for (int i = 0; i < 8; ++i) {
    el(i).flags = 0x41;
    el(i).element_id = -1;
    el(i).position_x = i * 1000;
    el(i).brain_entry = 0;
  }
  // Element 3 gets frames so the animation built-ins have something to act on.
  give_frames(3, 0, 2, kind::kFrame);
  ElementRecord before[kMaxElements];
  for (int32_t value : bad) {
    SCOPED_TRACE(value);
    for (const char* r : reads) {
      SCOPED_TRACE(r);
      local(el(1), 2) = value;
      // x is set to 12345 before each read so that 0 afterwards shows the built-in returned 0
      // rather than leaving x alone.
      local(el(1), 0) = 12345;
      run({std::string("x=") + r});
      EXPECT_EQ(x(), 0);
    }
    local(el(1), 2) = value;
    run({"x=type(z)"});
    EXPECT_EQ(x(), -1);
    // The whole element table is copied once per bad value and compared after each write.
    std::memcpy(before, arena().elements, sizeof before);
    for (const char* w : writes) {
      SCOPED_TRACE(w);
      run({w});
      EXPECT_EQ(std::memcmp(before, arena().elements, sizeof before), 0);
    }
  }
}

}  // namespace
}  // namespace vexor::test
