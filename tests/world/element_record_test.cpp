/*
 * Checks element records in the arena: references and indices, locals stored from the end of a
 * record's integers, pocket bytes, bounded register access, animation frame wrapping, and the
 * type-code tables. The fixture zeroes every element before each test, so any slot the code under
 * test must not touch reads 0.
 */
#include <gtest/gtest.h>

#include "world/element_types.h"
#include "world/references.h"

namespace vexor {
namespace {

class ElementRecordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (auto& e : arena().elements) e = ElementRecord{};
  }
};

TEST_F(ElementRecordTest, ReferencesAndIndicesRoundTrip) {
  for (int i : {0, 1, 37, 255}) {
    int32_t ref = element_ref(i);
    // A reference is the arena address plus the elements offset plus 1024 bytes per record; index
    // 37 lies 37888 bytes past element 0.
    EXPECT_EQ(static_cast<uint32_t>(ref), kArenaAddress + offsetof(Arena, elements) + 1024u * i);
    EXPECT_TRUE(valid_element_ref(ref));
    EXPECT_EQ(element_index(ref), i);
  }
  EXPECT_FALSE(valid_element_ref(element_ref(0) + 4));        // not a record start
  EXPECT_FALSE(valid_element_ref(element_ref(255) + 1024));   // past the table
  EXPECT_FALSE(valid_element_ref(element_ref(0) - 1024));
  // Setting the top bit must not alias element 3.
  EXPECT_FALSE(valid_element_ref(static_cast<int32_t>(0x80000000u | element_ref(3))));
  EXPECT_FALSE(valid_element_ref(0));
  EXPECT_EQ(object_index(object_ref(4095)), 4095);
  EXPECT_TRUE(valid_object_ref(object_ref(17)));
  EXPECT_FALSE(valid_object_ref(object_ref(17) + 8));
}

TEST_F(ElementRecordTest, LocalsCountDownFromTheLastInteger) {
  ElementRecord& e = arena().elements[0];
  local_set(e, 0, 11);
  local_set(e, 127, 22);
  // Local n is ints()[255 - n], so locals 0 to 127 fill the upper half of the 256 integers.
  EXPECT_EQ(e.ints()[255], 11);
  EXPECT_EQ(e.ints()[128], 22);
  EXPECT_EQ(local_get(e, 0), 11);
  // 128 and negative numbers (taken unsigned) are out of range.
  local_set(e, 128, 99);
  local_set(e, -1, 99);
  EXPECT_EQ(local_get(e, 128), 0);
  EXPECT_EQ(local_get(e, -1), 0);
  // Rejected writes land neither in the lower half nor in the next record.
  EXPECT_EQ(e.ints()[127], 0);
  EXPECT_EQ(arena().elements[1].ints()[0], 0);
}

TEST_F(ElementRecordTest, PocketsAreBytesFrom180) {
  ElementRecord& e = arena().elements[0];
  e.pockets[0] = 0xAB;
  EXPECT_EQ(reinterpret_cast<uint8_t*>(&e)[180], 0xAB);
  // Byte 180 is integer 45 (180 / 4); the test expects the pocket byte in its low byte.
  EXPECT_EQ(static_cast<uint32_t>(e.ints()[45]) & 0xFF, 0xABu);
}

TEST_F(ElementRecordTest, RegisterReachesEveryFieldAndNothingBeyond) {
  ElementRecord& e = arena().elements[2];
  register_set(e, 22, flag::kOn | flag::kVisible);
  EXPECT_EQ(e.flags, 0x41);
  // Register 256 would be element 3's first integer if it were not rejected.
  register_set(e, 256, 5);
  EXPECT_EQ(arena().elements[3].ints()[0], 0);
  EXPECT_EQ(register_get(e, 256), 0);
  EXPECT_EQ(register_get(e, -1), 0);
}

TEST_F(ElementRecordTest, AnimationFrameSetKeepsFramesInRange) {
  ElementRecord& e = arena().elements[0];
  e.first_frame = object_ref(10);
  e.current_frame = e.first_frame;
  e.frame_count = 5;
  // With five frames, 6 wraps to 1 while 0 and -1 go to 5.
  struct Case { int32_t set; int32_t expect; } cases[] = {{6, 1}, {5, 5}, {0, 5}, {-1, 5}, {2, 2}};
  for (auto c : cases) {
    animation_frame_set(e, c.set);
    EXPECT_EQ(animation_frame(e), c.expect) << "set " << c.set;
  }
  // The last set was 2, so frame n is first_frame plus n - 1 objects.
  EXPECT_EQ(e.current_frame, object_ref(11));
}

TEST(ElementTypes, NamesKindsAndTypeNumbers) {
  struct Case { int32_t code; const char* name; int32_t type_number; } cases[] = {
      {0, "CAMERA-type element", 0},  {1, "3D-SHAPE-type element", -1},
      {2, "FLAT-SHAPE-type element", 2}, {4, "", -1},
      {5, "SPRITE-type element", 3},  {8, "COUNTER-type element", 6},
      {12, "BOUNDARY-type element", 10}, {13, "", 11}, {99, "", -1},
  };
  for (auto c : cases) {
    // Codes 4, 13 and 99 have no name; 13 still maps to type number 11.
    EXPECT_EQ(element_type_name(c.code), c.name) << c.code;
    EXPECT_EQ(kind_type_number(element_type_kind_tag(c.code)), c.type_number) << c.code;
  }
  EXPECT_EQ(kind::kCamera, 0x2E303364);
  EXPECT_EQ(kind_type_number(kind::kShape3D), 1);
  EXPECT_EQ(kind_type_number(0), -1);
}

}  // namespace
}  // namespace vexor
