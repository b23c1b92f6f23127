// Array built-ins run through compiled brains: element, two-dimensional,
// byte, word and double-word access with their bounds, loading and saving
// files, key interpolation and copying.
#include <gtest/gtest.h>

#include <cstring>

#include "builtins/arrays.h"
#include "builtins/data_rig.h"

namespace vexor::test {
namespace {

// Wraps text in double quotes so a folder path can be passed to a built-in as a brain string
// literal.
std::string lit(const std::string& text) { return "\"" + text + "\""; }

TEST(ArraysTest, LoadAddsFourIntegersAndSaveWritesTheWholeBlock) {
  LowerCaseFolder dir;
  const std::string bytes = "0123456789";
  dir.write("ten.bin", bytes);
  ElementRecord& e = run_data_brain(
      {"h", "n", "r", "m", "z"},
      {"h=a_load(" + lit(dir.file("ten.bin")) + ")", "n=a_size(h)", "r=a_save(h," + lit(dir.file("out.bin")) + ")",
       "m=a_load(" + lit(dir.file("missing.bin")) + ")", "z=a_load(" + lit(dir.file("empty.bin")) + ")"});
  // a_size reports bytes: 10 / 4 truncates to 2, plus 4 gives 6 integers, which is 24 bytes.
  EXPECT_EQ(local(e, 1), 24);  // (10 / 4) + 4 integers
  EXPECT_EQ(local(e, 2), 0);
  std::string saved = dir.read("out.bin");
  ASSERT_EQ(saved.size(), 24u);
  EXPECT_EQ(saved.substr(0, 10), bytes);
  // The 14 bytes past the file's 10 come out as zeros.
  EXPECT_EQ(saved.substr(10), std::string(14, '\0'));
  EXPECT_EQ(local(e, 3), 0);  // missing file
  EXPECT_EQ(local(e, 4), 0);  // empty file
}

TEST(ArraysTest, LoadOfAnEmptyFileGivesZero) {
  LowerCaseFolder dir;
  dir.write("empty.bin", "");
  ElementRecord& e = run_data_brain({"h", "z"}, {"h=a_create(1)", "z=a_load(" + lit(dir.file("empty.bin")) + ")"});
  EXPECT_EQ(local(e, 1), 0);
  // The block from a_create(1) is the only one counted.
  EXPECT_EQ(handle_table().mark(), 1);  // no block was made
}

// The arguments are (handle, column, row, width): a2(h,3,2,10) reads index 2*10+3 = 23, and its
// neighbours 22 and 24 hold other values to catch an index that is off by one.
TEST(ArraysTest, TwoDimensionalIndexIsRowTimesWidthPlusColumn) {
  ElementRecord& e = run_data_brain({"h", "x", "y"}, {"h=a_create(30)", "a_set(h,23,777)", "a_set(h,22,1)", "a_set(h,24,2)",
                                                      "x=a2(h,3,2,10)", "y=a2(h,0,0,10)"});
  EXPECT_EQ(local(e, 1), 777);
  EXPECT_EQ(local(e, 2), 0);
}

// a2_set takes the value as its fifth argument, so a brain can give it.
TEST(ArraysTest, TwoDimensionalWriteUsesTheSameIndex) {
  // a2_set(h,3,2,10,55) writes index 23, which a(h,23) reads back; a2_set(h,0,3,10,9) aims at
  // 3*10+0 = 30, one past the 30-integer block.
  ElementRecord& e = run_data_brain({"h", "x", "y", "z"}, {"h=a_create(30)", "x=a2_set(h,3,2,10,55)", "y=a(h,23)",
                                                           "a2_set(h,0,3,10,9)", "z=a2(h,0,3,10)"});
  EXPECT_EQ(local(e, 1), 55);
  EXPECT_EQ(local(e, 2), 55);
  EXPECT_EQ(local(e, 3), 0) << "index 30 is outside the block: nothing written";
}

// One accessor case: brain lines run after h=a_create(2), the value left in x, and all 8 bytes of
// h's block afterwards.
struct AccessCase {
  const char* what;
  std::vector<std::string> body;  // h is an array of 2 integers (8 bytes)
  int32_t expected_x;
  std::vector<uint8_t> expected_bytes;
};

TEST(ArraysTest, AccessorsReadAndWriteInsideTheBlockOnly) {
  // Integer accessors take an integer index, while byte, word and dword accessors take a byte
  // offset. For example, 4660 is 0x1234, so a word written at offset 1 puts 0x34 in byte 1 and
  // 0x12 in byte 2. A word at offset 7 or a dword at offset 5 would reach byte 8 of an 8-byte
  // block, so nothing is written and the read gives 0. A handle outside the table comes back as
  // the result, and an empty slot gives 0.
  const AccessCase cases[] = {
      {"integer round trip", {"a_set(h,1,-2)", "x=a(h,1)"}, -2, {0, 0, 0, 0, 0xfe, 0xff, 0xff, 0xff}},
      {"set gives the value", {"x=a_set(h,0,99)"}, 99, {99, 0, 0, 0, 0, 0, 0, 0}},
      {"integer index past the end", {"a_set(h,2,5)", "x=a(h,2)"}, 0, {0, 0, 0, 0, 0, 0, 0, 0}},
      {"negative index", {"a_set(h,-1,5)", "x=a(h,-1)"}, 0, {0, 0, 0, 0, 0, 0, 0, 0}},
      {"byte set gives the low byte", {"x=a_byte_set(h,7,511)"}, 255, {0, 0, 0, 0, 0, 0, 0, 0xff}},
      {"byte reads unsigned", {"a_byte_set(h,3,-1)", "x=a_byte(h,3)"}, 255, {0, 0, 0, 0xff, 0, 0, 0, 0}},
      {"byte past the end", {"a_byte_set(h,8,1)", "x=a_byte(h,8)"}, 0, {0, 0, 0, 0, 0, 0, 0, 0}},
      {"word is little-endian", {"a_word_set(h,1,4660)", "x=a_byte(h,1)"}, 0x34, {0, 0x34, 0x12, 0, 0, 0, 0, 0}},
      {"word set gives 16 bits", {"x=a_word_set(h,6,-1)"}, 65535, {0, 0, 0, 0, 0, 0, 0xff, 0xff}},
      {"word reads unsigned", {"a_word_set(h,6,-1)", "x=a_word(h,6)"}, 65535, {0, 0, 0, 0, 0, 0, 0xff, 0xff}},
      {"word straddling the end", {"a_word_set(h,7,-1)", "x=a_word(h,7)"}, 0, {0, 0, 0, 0, 0, 0, 0, 0}},
      {"unaligned double word", {"a_dword_set(h,2,-1)", "x=a_dword(h,2)"}, -1, {0, 0, 0xff, 0xff, 0xff, 0xff, 0, 0}},
      {"double word straddling the end", {"a_dword_set(h,5,-1)", "x=a_dword(h,5)"}, 0, {0, 0, 0, 0, 0, 0, 0, 0}},
      {"huge offset", {"a_dword_set(h,2147483647,1)", "x=a_dword(h,2147483647)"}, 0, {0, 0, 0, 0, 0, 0, 0, 0}},
      {"handle outside the table is the result", {"x=a(9000,0)"}, 9000, {0, 0, 0, 0, 0, 0, 0, 0}},
      {"negative handle is the result", {"x=a_set(-3,0,1)"}, -3, {0, 0, 0, 0, 0, 0, 0, 0}},
      {"empty slot gives 0", {"x=a_dword_set(7,0,1)"}, 0, {0, 0, 0, 0, 0, 0, 0, 0}},
      {"size of a string", {"x=a_size(str_create(5))"}, 6, {0, 0, 0, 0, 0, 0, 0, 0}},
      {"size of an empty slot", {"x=a_size(7)"}, 0, {0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const AccessCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> body = {"h=a_create(2)"};
    body.insert(body.end(), c.body.begin(), c.body.end());
    ElementRecord& e = run_data_brain({"h", "x"}, body);
    EXPECT_EQ(local(e, 1), c.expected_x);
    // The bytes are read straight from the handle table, not through a built-in, so the writes are
    // checked on their own.
    const HandleBlock* b = handle_table().block(local(e, 0));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(b->data, b->data + b->size), c.expected_bytes);
  }
}

// Two keys of width 1 holding 0 and 100 over a period of 100.
TEST(ArraysTest, InterpolationSweepsThroughTheKeysAndBlendsBack) {
  // Record 0 (index 0) takes the result and keys start at index 1. With 2 keys over a period of
  // 100, t=25 lands halfway from key 0 to key 1 (50), t=75 lands halfway from key 1 back to key 0
  // (50), and t=125 repeats t=25.
  struct Case {
    int t;
    int32_t expected;
  } cases[] = {{0, 0}, {25, 50}, {50, 100}, {75, 50}, {100, 0}, {125, 50}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.t);
    ElementRecord& e = run_data_brain(
        {"h", "x"}, {"h=a_create(3)", "a_set(h,1,0)", "a_set(h,2,100)", "x=a_interpolate(h," + std::to_string(c.t) + ",100,1,2)"});
    EXPECT_EQ(local(e, 1), c.expected);
    // With width 1, record 0 is just index 0, so it matches x.
    EXPECT_EQ(builtin_a(local(e, 0), 0, 0, 0, 0, 0), c.expected);  // record 0 holds the result
  }
}

TEST(ArraysTest, InterpolationOfWideRecords) {
  // Three keys of width 2: (0, 10), (30, -10), (60, 40); t = 50 of 100 is
  // halfway from the second key to the third.
  ElementRecord& e = run_data_brain({"h", "x", "z"}, {"h=a_create(8)", "a_set(h,2,0)", "a_set(h,3,10)", "a_set(h,4,30)",
                                                      "a_set(h,5,-10)", "a_set(h,6,60)", "a_set(h,7,40)",
                                                      "x=a_interpolate(h,50,100,2,3)", "z=a_interpolate(h,50,0,2,3)"});
  // With 3 keys over a period of 100, t=50 falls 1.5 key spans in; record 0 takes indexes 0 and 1,
  // and the keys start at index 2.
  int32_t h = local(e, 0);
  EXPECT_EQ(builtin_a(h, 0, 0, 0, 0, 0), 45);
  EXPECT_EQ(builtin_a(h, 1, 0, 0, 0, 0), 15);
  EXPECT_EQ(local(e, 1), 15);  // the last integer written
  EXPECT_EQ(local(e, 2), 0);   // period 0: nothing happens
}

// With width 3 in a 2-integer block, record 0 would cover indexes 0 to 2 and the keys would start
// at index 3. Every key reads 0, so index 1, which held 80, is overwritten with 0, while index 2
// lies outside the block.
TEST(ArraysTest, InterpolationStaysInsideASmallBlock) {
  // Keys claimed past the block read 0 and the result record is cut.
  ElementRecord& e = run_data_brain({"h", "x"}, {"h=a_create(2)", "a_set(h,1,80)", "x=a_interpolate(h,10,100,3,5)"});
  EXPECT_EQ(local(e, 1), 0);
  EXPECT_EQ(builtin_a(local(e, 0), 1, 0, 0, 0, 0), 0);  // the part of record 0 inside the block
}

// The arguments are (source, destination, source start, destination start, count); s holds 10, 20,
// 30, 40 and d starts as 7, 0, 0, 0. Copying goes upward one integer at a time, so d onto itself
// from 0 to 1 spreads the 7 along. Destination slots outside 0 to 3 are skipped, while source
// reads past the end write 0: a_copy(s,d,3,0,4) leaves 40, 0, 0, 0.
TEST(ArraysTest, CopyRunsInIncreasingOrderWithinBounds) {
  struct Case {
    const char* what;
    std::string call;
    std::vector<int32_t> expected_dst;
  } cases[] = {
      {"plain copy", "a_copy(s,d,1,0,3)", {20, 30, 40, 0}},
      {"overlap repeats what was written", "a_copy(d,d,0,1,3)", {7, 7, 7, 7}},
      {"past the destination's end is dropped", "a_copy(s,d,0,2,100000000)", {7, 0, 10, 20}},
      {"negative destination start", "a_copy(s,d,0,-2,4)", {30, 40, 0, 0}},
      {"source past its end reads 0", "a_copy(s,d,3,0,4)", {40, 0, 0, 0}},
      {"empty source slot copies nothing", "a_copy(9,d,0,0,4)", {7, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // run_data_brain clears the handle table first, so each case gets fresh blocks for s and d.
    ElementRecord& e = run_data_brain({"s", "d"}, {"s=a_create(4)", "d=a_create(4)", "a_set(s,0,10)", "a_set(s,1,20)",
                                                   "a_set(s,2,30)", "a_set(s,3,40)", "a_set(d,0,7)", c.call});
    std::vector<int32_t> dst;
    for (int i = 0; i < 4; ++i) dst.push_back(builtin_a(local(e, 1), i, 0, 0, 0, 0));
    EXPECT_EQ(dst, c.expected_dst);
  }
}

}  // namespace
}  // namespace vexor::test
