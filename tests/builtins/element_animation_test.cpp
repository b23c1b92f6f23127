// Animation built-ins run through compiled brains: frame sequences of
// `animate` at full, half and reversed speed, range checks, and frame
// redraw requests.
#include <gtest/gtest.h>

#include "builtin_fixture.h"
#include "core/arena.h"
#include "world/element_types.h"
#include "world/references.h"

namespace vexor::test {
namespace {

class ElementAnimationTest : public BuiltinTest {
 protected:
  void reset() override {
    BuiltinTest::reset();
    // Element 2 gets 5 sprite frames at objects 20 to 24; from running element 1, element#1 is
    // element 2.
    give_frames(2, 20, 5, kind::kSprite);  // element#1 of the running element 1
  }
};

// The speed is in 256ths of a frame per call: 128 steps every second call, 512 steps two frames.
// Each call returns the frame that was current before it moved.
TEST_F(ElementAnimationTest, AnimateStepsThroughItsRange) {
  struct Case {
    const char* what;
    int32_t start_frame;
    const char* call;
    std::vector<int32_t> frames;   // frame after each call
    std::vector<int32_t> results;  // result of each call
  } cases[] = {
      {"full speed forward wraps from last to first and returns last on the wrap", 1,
       "animate(element#1, 1, 4, 256)", {2, 3, 4, 1, 2}, {1, 2, 3, 4, 1}},
      {"half speed changes every second call", 1, "animate(element#1, 1, 4, 128)",
       {1, 2, 2, 3, 3, 4, 4, 1}, {1, 1, 2, 2, 3, 3, 4, 4}},
      {"negative speed runs backward", 4, "animate(element#1, 1, 4, -256)", {3, 2, 1, 4, 3},
       {4, 3, 2, 1, 4}},
      {"two frames a call", 1, "animate(element#1, 2, 5, 512)", {3, 5, 3, 5}, {1, 3, 5, 3}},
      {"a frame below the range is raised to first", 1, "animate(element#1, 3, 5, 256)", {3, 4, 5, 3},
       {1, 3, 4, 5}},
      {"a frame above the range is lowered to first backward", 5, "animate(element#1, 3, 1, 256)",
       {3, 2, 1, 3}, {5, 3, 2, 1}},
      {"single-frame range stays and reports the wrap", 2, "animate(element#1, 2, 2, 256)", {2, 2}, {2, 2}},
      {"last past the frame count changes nothing", 2, "animate(element#1, 1, 6, 256)", {2, 2}, {2, 2}},
      {"first 0 changes nothing", 2, "animate(element#1, 0, 3, 256)", {2, 2}, {2, 2}},
      {"speed 0 changes nothing", 2, "animate(element#1, 1, 5, 0)", {2, 2}, {2, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reset();
    // Frame k is object 20+k-1, so start frame 4 is object 23.
    el(2).current_frame = object_ref(20 + c.start_frame - 1);
    // The brain is compiled once and run many times, so the accumulator carries its fraction from
    // call to call.
    ASSERT_TRUE(rig_.compile({"var x", std::string("x=") + c.call})) << rig_.error();
    for (size_t k = 0; k < c.frames.size(); ++k) {
      SCOPED_TRACE(k);
      rig_.run(el(1));
      EXPECT_EQ(animation_frame(el(2)), c.frames[k]);
      EXPECT_EQ(x(), c.results[k]);
    }
    // Whole frames are taken out of the accumulator, so it ends each case below one frame's 256.
    EXPECT_LT(el(2).animation_accumulator, 256);
  }
}

// 200 plus 100 gives 300, which is one whole frame (256) with 44 left, so the frame goes from 1 to
// 2.
TEST_F(ElementAnimationTest, AccumulatorKeepsItsFraction) {
  el(2).animation_accumulator = 200;
  run({"animate(element#1, 1, 5, 100)"});
  EXPECT_EQ(animation_frame(el(2)), 2);
  EXPECT_EQ(el(2).animation_accumulator, 44);
  // A rejected range leaves the accumulator alone.
  run({"animate(element#1, 1, 9, 100)"});
  EXPECT_EQ(el(2).animation_accumulator, 44);
}

// The frame is put back to 1 before each case, so n=6, 0 and -1 leave it at 1; y reads the frame
// count, 5.
TEST_F(ElementAnimationTest, FrameSetOnlyWithinTheFrameCount) {
  struct Case {
    int32_t n;
    int32_t frame;
  } cases[] = {{6, 1}, {5, 5}, {0, 1}, {-1, 1}, {1, 1}, {3, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    el(2).current_frame = el(2).first_frame;
    run({"animation_frame_set(element#1, " + num(c.n) + ")", "x=animation_frame(element#1)",
         "y=last_animation_frame(element#1)"});
    EXPECT_EQ(x(), c.frame);
    EXPECT_EQ(y(), 5);
  }
}

// Element 3 is drawn and of frame kind, so it is the one marked; element 4 is not drawn, element
// 5's frame has no object record, and element 6 is a sprite. element#6 from element 1 is element
// 7, which frame_refresh marks even though it has no frames and no flags.
TEST_F(ElementAnimationTest, FrameRefreshAllReachesDrawnFrameElementsOnly) {
  give_frames(3, 0, 1, kind::kFrame);
  give_frames(4, 1, 1, kind::kFrame);
  give_frames(5, 2, 1, kind::kFrame);
  give_frames(6, 3, 1, kind::kSprite);
  el(3).flags = flag::kDrawnMask;
  el(4).flags = flag::kOn;  // not visible
  el(5).flags = flag::kDrawnMask;
  el(6).flags = flag::kDrawnMask;
  el(5).current_frame = 0x123;  // no object record: skipped
  run({"frame_refresh_all()", "frame_refresh(element#6)"});
  EXPECT_EQ(el(3).area[0], 4);
  EXPECT_EQ(el(4).area[0], 0);
  EXPECT_EQ(el(5).area[0], 0);
  EXPECT_EQ(el(6).area[0], 0);
  EXPECT_EQ(el(7).area[0], 4);  // frame_refresh does not look at the kind
}

}  // namespace
}  // namespace vexor::test
