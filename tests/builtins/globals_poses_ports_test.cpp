// Globals files, the pose stack and the port space, run through compiled
// brains.
#include <gtest/gtest.h>

#include <cstring>

#include "builtins/data_rig.h"
#include "builtins/pose_stack.h"
#include "builtins/ports.h"
#include "world/globals_file.h"

namespace vexor::test {
namespace {

// Wraps text in double quotes so a path becomes a string literal in brain source.
std::string lit(const std::string& text) { return "\"" + text + "\""; }

// Zeroes every global first, so only the listed cells differ from 0.
void set_globals(std::initializer_list<std::pair<int, int32_t>> cells) {
  std::memset(arena().globals, 0, sizeof arena().globals);
  for (auto [g, v] : cells) arena().globals[g] = v;
}

// Each global of the range is written as a decimal line ending in CR LF, replacing the old file;
// the range is recorded with both ends reduced modulo 2048, and the built-in returns 0; first
// above last leaves an empty file, and 2048..2049 saves globals 0 and 1.
TEST(GlobalsFilesTest, SaveWritesOneLinePerGlobalOfTheRange) {
  struct Case {
    const char* what;
    int first, last;
    const char* expected;
    int range_first, range_last;
  } cases[] = {
      {"three globals", 0, 2, "17\r\n-5\r\n0\r\n", 0, 2},
      {"first above last writes an empty file", 5, 3, "", 5, 3},
      {"numbers wrap at 2048", 2048, 2049, "17\r\n-5\r\n", 0, 1},
      {"most negative and the last global", 2047, 2047, "-2147483648\r\n", 2047, 2047},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LowerCaseFolder dir;
    dir.write("g.txt", "old content that must go");
    set_globals({{0, 17}, {1, -5}, {2047, INT32_MIN}});
    ElementRecord& e = run_data_brain({"r"}, {"r=globals_save(" + lit(dir.file("g.txt")) + "," + std::to_string(c.first) +
                                              "," + std::to_string(c.last) + ")"});
    EXPECT_EQ(local(e, 0), 0);
    EXPECT_EQ(dir.read("g.txt"), c.expected);
    EXPECT_EQ(globals_range().first, c.range_first);
    EXPECT_EQ(globals_range().last, c.range_last);
  }
}

// Lines fill the range in order and globals past the file's end are zeroed, while global 5,
// outside the range, keeps 9; leading blanks are skipped and junk after the digits ignored, but "-
// 3" and "+4" read 0, and only CR LF ends a line, so "1\n2" reads 1.
TEST(GlobalsFilesTest, LoadReadsLinesAndZeroesPastTheEnd) {
  struct Case {
    const char* what;
    const char* file;
    std::vector<int32_t> expected;  // globals 0..5 afterwards (all start at 9)
  } cases[] = {
      {"two lines into 0..4", "12\r\n-34\r\n", {12, -34, 0, 0, 0, 9}},
      {"last line without its end", "12\r\n-34", {12, -34, 0, 0, 0, 9}},
      {"blanks before the number, junk after", "  7x\r\n- 3\r\n+4\r\n\r\n5", {7, 0, 0, 0, 5, 9}},
      {"a lone line feed does not end a line", "1\n2\r\n3\r\n", {1, 3, 0, 0, 0, 9}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LowerCaseFolder dir;
    dir.write("g.txt", c.file);
    std::memset(arena().globals, 0, sizeof arena().globals);
    for (int g = 0; g < 6; ++g) arena().globals[g] = 9;
    run_data_brain({"r"}, {"r=globals_load(" + lit(dir.file("g.txt")) + ",0,4)"});
    EXPECT_EQ(std::vector<int32_t>(arena().globals, arena().globals + 6), c.expected);
  }
}

// No global changes, but the range is still recorded, 2051 and 2052 reduced to 3 and 4.
TEST(GlobalsFilesTest, LoadOfAMissingFileChangesNothingButTheRange) {
  LowerCaseFolder dir;
  set_globals({{3, 44}});
  run_data_brain({"r"}, {"r=globals_load(" + lit(dir.file("none.txt")) + ",2051,2052)"});
  EXPECT_EQ(arena().globals[3], 44);
  EXPECT_EQ(globals_range().first, 3);
  EXPECT_EQ(globals_range().last, 4);
}

// Values saved from 10..13 come back in order when loaded into 20..23, the extremes included.
TEST(GlobalsFilesTest, SaveThenLoadGivesTheValuesBack) {
  LowerCaseFolder dir;
  set_globals({{10, -1}, {11, 2147483647}, {12, 0}, {13, 300}});
  run_data_brain({"r"}, {"r=globals_save(" + lit(dir.file("g.txt")) + ",10,13)"});
  set_globals({});
  run_data_brain({"r"}, {"r=globals_load(" + lit(dir.file("g.txt")) + ",20,23)"});
  EXPECT_EQ(std::vector<int32_t>(arena().globals + 20, arena().globals + 24), (std::vector<int32_t>{-1, 2147483647, 0, 300}));
}

// The range, both ends included, is sorted ascending; a reversed range, a bound outside 0..2047 or
// a single cell leaves every global as it was.
TEST(GlobalsFilesTest, SortOrdersTheRangeOnly) {
  struct Case {
    int first, last;
    std::vector<int32_t> expected;  // globals 0..5
  } cases[] = {
      {1, 4, {5, -7, 0, 3, 9, -1}},
      {0, 5, {-7, -1, 0, 3, 5, 9}},
      {4, 1, {5, 9, -7, 3, 0, -1}},     // first above last: nothing
      {-1, 4, {5, 9, -7, 3, 0, -1}},    // outside 0..2047: nothing
      {3, 3, {5, 9, -7, 3, 0, -1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.first) + ".." + std::to_string(c.last));
    set_globals({{0, 5}, {1, 9}, {2, -7}, {3, 3}, {4, 0}, {5, -1}});
    run_data_brain({"r"}, {"globals_sort(" + std::to_string(c.first) + "," + std::to_string(c.last) + ")"});
    EXPECT_EQ(std::vector<int32_t>(arena().globals, arena().globals + 6), c.expected);
  }
  // The last global takes part.
  set_globals({{2046, 8}, {2047, -8}});
  run_data_brain({"r"}, {"globals_sort(2046,2047)"});
  EXPECT_EQ(arena().globals[2046], -8);
}

// Pops into a throwaway record until pop reports the stack empty.
void empty_pose_stack() {
  ElementRecord scratch{};
  while (pose_stack().pop(scratch)) {
  }
}

// From element 7, element#-4 is element 3 and element#-3 is element 4; record integers 3..14 are
// copied while 2 and 15 keep their values, and the pop leaves the stack empty.
TEST(PoseStackTest, PushThenPopOnAnotherElementCopiesThePose) {
  empty_pose_stack();
  ElementRecord& source = fresh_element(3);
  for (int i = 0; i < 20; ++i) source.ints()[i] = 100 + i;
  ElementRecord& target = fresh_element(4);
  target.ints()[2] = -2;
  target.ints()[15] = -15;
  BrainRig rig(engine_builtin_table());
  ASSERT_TRUE(rig.compile({"push(element#-4)", "pop(element#-3)"})) << rig.error();
  rig.run(fresh_element(7));
  for (int i = 3; i <= 14; ++i) EXPECT_EQ(target.ints()[i], 100 + i) << i;
  EXPECT_EQ(target.ints()[2], -2);    // outside the pose
  EXPECT_EQ(target.ints()[15], -15);
  EXPECT_EQ(pose_stack().size(), 0);
}

// The brain pushes 129 times with position_x set to 0, 1, up to 128; the stack keeps
// kPoseStackEntries and drops the last push.
TEST(PoseStackTest, The129thPushIsIgnoredAndPopOfAnEmptyStackDoesNothing) {
  empty_pose_stack();
  BrainRig rig(engine_builtin_table());
  ASSERT_TRUE(rig.compile({"var n", "n=0", "again:", "position_x_set(element,n)", "push(element)", "n=n+1",
                           "if n<129", "goto again", "endif"}))
      << rig.error();
  ElementRecord& e = fresh_element(7);
  rig.run(e);
  EXPECT_EQ(pose_stack().size(), kPoseStackEntries);
  // The top entry is the 128th push (position 127), not the ignored 129th.
  ElementRecord& target = fresh_element(5);
  ASSERT_TRUE(pose_stack().pop(target));
  EXPECT_EQ(target.position_x, 127);

  empty_pose_stack();
  ElementRecord& untouched = fresh_element(6);
  untouched.position_x = 31;
  BrainRig pop_rig(engine_builtin_table());
  // element#-1 from element 7 is element 6; popping the empty stack must leave its position at 31.
  ASSERT_TRUE(pop_rig.compile({"pop(element#-1)"})) << pop_rig.error();
  pop_rig.run(fresh_element(7));
  EXPECT_EQ(untouched.position_x, 31);
}

// Ports are bytes and wider values go low byte first: byte reads are signed (255 reads -1), word
// reads are not (0xFFFF reads 65535), port numbers are ANDed with 65535, and a word written at
// 65535 puts its high byte in port 0.
TEST(PortsTest, InputReadsBackWhatOutputWrote) {
  struct Case {
    const char* what;
    std::vector<std::string> body;
    int32_t expected;
  } cases[] = {
      {"byte 0xFF reads -1", {"output_b(888,255)", "x=input_b(888)"}, -1},
      {"byte keeps the low 8 bits", {"output_b(888,0x17f)", "x=input_b(888)"}, 127},
      {"word 0xFFFF reads 65535", {"output_w(100,0xffff)", "x=input_w(100)"}, 65535},
      {"word is two ports, low byte first", {"output_w(100,0x1234)", "x=input_b(101)"}, 0x12},
      {"double word", {"output_d(200,-2)", "x=input_d(200)"}, -2},
      {"port number AND 65535", {"output_b(65536+5,9)", "x=input_b(5)"}, 9},
      {"a word at the last port wraps to port 0", {"output_w(65535,0x0102)", "x=input_b(0)"}, 1},
      {"an unwritten port reads 0", {"x=input_d(40000)"}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The port space is shared, so it is cleared before each case.
    ports_clear();
    ElementRecord& e = run_data_brain({"x"}, c.body);
    EXPECT_EQ(local(e, 0), c.expected);
  }
}

}  // namespace
}  // namespace vexor::test
