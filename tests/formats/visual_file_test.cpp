/*
 * Tests the helpers for the bar-separated visual text format and the per-frame model path builder.
 * It covers counting frames, collecting one frame's lines, reading a line's frame number, and
 * naming the model file for a frame.
 */
#include "platform/formats/visual_file.h"

#include <gtest/gtest.h>

#include "platform/formats/model_files.h"

namespace vexor {
namespace {

// A frame is a run of consecutive lines sharing a number above 0, so 1,1,2,1 makes three. Lines
// numbered 0 or below are skipped without ending a run, which is why the 2s on either side of 0|d
// count once.
TEST(VisualFile, FrameCountCountsRuns) {
  struct Row {
    const char* text;
    int frames;
  } rows[] = {
      {"", 0},
      {"1|a\r\n1|b\r\n2|c\r\n1|d\r\n", 3},  // runs, not distinct numbers
      {"1|a\r\n2|b\r\n3|c\r\n", 3},
      {"2|a\r\n2|b\r\n", 1},
      {"0|a\r\n-1|b\r\n2|c\r\n0|d\r\n2|e\r\n", 1},  // lines of frame 0 or less are passed over
      {"1|a\r\n\r\n2|b\r\n", 1},                    // reading stops at the first empty line
      {"1|a\n2|b\n", 2},
      {"1|a\r\n2|b", 2},  // last line without an ending
      {"x|a\r\n", 0},
  };
  for (const Row& r : rows) EXPECT_EQ(visual_frame_count(r.text), r.frames) << r.text;
}

// Lines of frame 1 split by a frame 2 line are still gathered. Collection stops at the empty line
// as counting does, so 1|after is left out.
TEST(VisualFile, PartsOfAFrameInFileOrder) {
  const char* text = "1|p1\r\n1|p2\r\n2|q1\r\n1|p3\r\n\r\n1|after\r\n";
  const auto parts = visual_frame_parts(text, 1);
  ASSERT_EQ(parts.size(), 3u);
  EXPECT_EQ(parts[0], "1|p1");
  EXPECT_EQ(parts[2], "1|p3");
  EXPECT_EQ(visual_frame_parts(text, 2).size(), 1u);
  EXPECT_TRUE(visual_frame_parts(text, 3).empty());
}

// The value saturates at 2147483647 instead of wrapping, and a line with no digits before the bar
// gives 0.
TEST(VisualFile, FrameNumberIsTheLeadingInteger) {
  struct Row {
    const char* line;
    int frame;
  } rows[] = {{"12|x", 12}, {"-3|x", -3}, {"|x", 0}, {"7", 7}, {"99999999999|x", 2147483647}};
  for (const Row& r : rows) EXPECT_EQ(visual_frame_number(r.line), r.frame) << r.line;
}

TEST(VisualFile, MissingFileHasNoCount) {
  EXPECT_FALSE(visual_file_frame_count("/nonexistent/folder/a.v3d").has_value());
}

// Frame 1 keeps the given path. Later frames put _ and the number in front of .x, zero-padded to
// three digits but widened when needed, as 1000 shows.
TEST(ModelFiles, XFrameNames) {
  struct Row {
    const char* path;
    int frame;
    const char* expected;
  } rows[] = {
      {"./xvisuals/walk.x", 1, "./xvisuals/walk.x"},
      {"./xvisuals/walk.x", 2, "./xvisuals/walk_002.x"},
      {"./xvisuals/walk.x", 45, "./xvisuals/walk_045.x"},
      {"./xvisuals/walk.x", 1000, "./xvisuals/walk_1000.x"},
      {"a", 2, "_002.x"},
  };
  for (const Row& r : rows) EXPECT_EQ(x_model_frame_path(r.path, r.frame), r.expected) << r.frame;
}

}  // namespace
}  // namespace vexor
