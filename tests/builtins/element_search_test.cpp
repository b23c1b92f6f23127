// Element references and searches run through compiled brains.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

#include "builtin_fixture.h"
#include "builtins/runtime_error.h"
#include "builtins/subsystem_hooks.h"
#include "core/arena.h"
#include "core/engine_state.h"
#include "world/project.h"
#include "world/references.h"

namespace vexor::test {
namespace {

class ElementSearchTest : public BuiltinTest {};

int index_of(int32_t reference) { return reference == 0 ? -1 : element_index(reference); }

TEST_F(ElementSearchTest, OnListTurnsOnTheFirstOffElementOfItsWalk) {
  struct Case {
    const char* what;
    const char* call;           // run on element 1
    std::vector<int> off;       // elements off before the call (others on)
    int result;                 // index of the result, -1 for 0
    int turned_on;              // -1 for none
  } cases[] = {
      // Steps of two from element#1: elements 2, 4, 6 are examined.
      {"stride two skips odd elements", "on_list(element#1, 3, 2)", {3, 5, 6}, 6, 6},
      {"stride two finds none", "on_list(element#1, 3, 2)", {3, 5, 7}, -1, -1},
      {"first of the walk", "on_list(element#1, 3, 2)", {2, 4}, 2, 2},
      {"walk ends at the last element", "on_list(element#4, 10, 1)", {}, -1, -1},
      {"walk ends at the last element, which is examined", "on_list(element#4, 10, 1)", {7}, 7, 7},
      {"count 0 returns first", "on_list(element#1, 0, 1)", {2}, 2, -1},
      {"step 0 returns first", "on_list(element#1, 3, 0)", {2}, 2, -1},
      {"negative step returns first", "on_list(element#1, 3, -1)", {0}, 2, -1},
      // -4194303 elements are -4294966272 bytes, which wraps to +1024: the
      // walk goes forward one element at a time and never below the table.
      {"step wrapping to one element", "on_list(element#1, -1, -4194303)", {0, 5}, 5, 5},
      {"range stops before its last", "on_range(element#1, element#3)", {4}, -1, -1},
      {"range finds inside", "on_range(element#1, element#3)", {3, 4}, 3, 3},
      {"empty range returns first", "on_range(element#1, element#1)", {2}, 2, -1},
      {"reversed range runs to the last element", "on_range(element#3, element#1)", {7}, 7, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reset();
    for (int i = 0; i < 8; ++i) {
      el(i).flags = flag::kOn;
      el(i).first_frame = object_ref(i);
      el(i).current_frame = object_ref(i + 100);
    }
    for (int i : c.off) el(i).flags = 0;
    run({std::string("x=") + c.call});
    EXPECT_EQ(index_of(x()), c.result);
    for (int i = 0; i < 8; ++i) {
      bool should_be_on = c.turned_on == i || std::find(c.off.begin(), c.off.end(), i) == c.off.end();
      EXPECT_EQ(el(i).flags & flag::kOn, should_be_on ? 1 : 0) << "element " << i;
      // Turning on goes back to the first frame.
      EXPECT_EQ(el(i).current_frame, object_ref(c.turned_on == i ? i : i + 100)) << "element " << i;
    }
  }
}

TEST_F(ElementSearchTest, ElementFindNeverExaminesTheEnds) {
  struct Case {
    const char* what;
    const char* call;  // run on element 3
    int result;        // index, -1 for 0
  } cases[] = {
      {"forward, first match", "element_find(element, 1, 1, 1)", 4},
      {"forward, third match is the last element: not examined", "element_find(element, 1, 3, 1)", -1},
      {"forward, second match", "element_find(element, 1, 2, 1)", 5},
      {"backward, first match", "element_find(element, 1, 1, -1)", 2},
      {"backward, third match is element 0: not examined", "element_find(element, 1, 3, -1)", -1},
      {"mask without common bits", "element_find(element, 2, 1, 1)", -1},
      {"mode 2 counts only elements that are off", "element_find(element, 1, 1, 2)", 5},
      {"mode -3 counts only elements that are on", "element_find(element, 1, 1, -3)", 2},
      {"mode -2 finds no element off before", "element_find(element, 1, 1, -2)", -1},
      {"other modes never count", "element_find(element, 1, 1, 4)", -1},
      {"count 0 gives the start", "element_find(element, 1, 0, 1)", 3},
      {"negative count gives the start", "element_find(element, 1, -2, 1)", 3},
      {"mode 0 searches forward and never counts", "element_find(element, 1, 1, 0)", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reset();
    make_project(7);  // elements 0..6; 6 is the last
    for (int i = 0; i < 7; ++i) {
      el(i).element_id = 1;
      el(i).flags = flag::kOn;
    }
    el(5).flags = 0;
    run({std::string("x=") + c.call}, 3);
    EXPECT_EQ(index_of(x(3)), c.result);
  }
}

TEST_F(ElementSearchTest, FirstAndLastElementWhateverEaxHeld) {
  make_project(5);
  run({"x=first_element()", "y=999", "y=y+last_element()", "z=element_index(element#-1, 3)"});
  EXPECT_EQ(x(), ref(0));
  EXPECT_EQ(y(), 999 + ref(4));
  EXPECT_EQ(local(el(1), 2), ref(3));
}

TEST_F(ElementSearchTest, NearestElementSkipsItselfAndOffElementsAndPrefersLowerIndexOnTies) {
  struct Case {
    const char* what;
    int32_t mask;
    std::vector<int> off;
    int result;
  } cases[] = {
      {"nearest by distance", -1, {}, 3},
      {"tie between 2 and 4 when 3 is off: the lower index", -1, {3}, 2},
      {"mask selects the far elements only", 0x100, {}, 5},
      {"nothing matches", 0x200, {}, -1},
  };
  // Element 1 at x = 10 world units; the others along x.
  const int32_t xs[8] = {100, 10, 8, 11, 12, 50, 90, 0};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reset();
    for (int i = 0; i < 8; ++i) {
      el(i).position_x = xs[i] * 512000;
      el(i).flags = flag::kOn;
      el(i).element_id = i >= 5 ? 0x101 : 1;
    }
    el(7).flags = 0;  // nearest of all, but off
    for (int i : c.off) el(i).flags = 0;
    run({"x=nearest_element(element, " + num(c.mask) + ")"});
    EXPECT_EQ(index_of(x()), c.result);
  }
}

TEST_F(ElementSearchTest, RandomElementPicksAmongOtherElementsThatAreOnWithSomeId) {
  for (int i = 0; i < 8; ++i) {
    el(i).flags = flag::kOn;
    el(i).element_id = 1;
  }
  el(2).flags = 0;      // off
  el(5).element_id = 0; // no group bits: never matches
  // Candidates: on, some group bit, not the running element.
  for (int k = 0; k < 40; ++k) {
    run({"x=random_element(element)"});
    int i = index_of(x());
    EXPECT_TRUE(i == 0 || i == 3 || i == 4 || i == 6 || i == 7) << i;
  }
  for (int i = 0; i < 8; ++i) el(i).flags = i == 1 ? flag::kOn : 0;
  run({"x=random_element(element)"});
  EXPECT_EQ(x(), 0);
}

TEST_F(ElementSearchTest, ElementFindsNamesExactlyAndReportsUnknownOnes) {
  project().lines[3] = "Ship|a|b";
  project().lines[5] = "ship|a|b";
  run({"x=element(\"ship\")", "y=element(\"Ship\")"});
  EXPECT_EQ(x(), ref(5));
  EXPECT_EQ(y(), ref(3));
  EXPECT_TRUE(engine().message_boxes.empty());
  EXPECT_EQ(engine().exit_code, -1);

  run({"x=element(\"Boat\")"});
  EXPECT_EQ(x(), -1);
  ASSERT_EQ(engine().message_boxes.size(), 1u);
  EXPECT_EQ(engine().message_boxes[0], "ELEMENT() instruction error! Could not find 'Boat' element");
  EXPECT_EQ(engine().exit_code, kRuntimeErrorExitCode);
}

TEST_F(ElementSearchTest, ElementTextMustBeAStringOrALiteral) {
  // A record address, a handle with no string system, and a value outside
  // the arena are no texts: no search, no box.
  const int32_t bad[] = {ref(2), 5, 0x7FFFFFF0, static_cast<int32_t>(arena_value(arena().string_pool) - 1)};
  for (int32_t value : bad) {
    SCOPED_TRACE(value);
    local(el(1), 2) = value;
    run({"x=element(z)"});
    EXPECT_EQ(x(), 0);
  }
  EXPECT_TRUE(engine().message_boxes.empty());

  // A run-time string names the element when its slot is in use.
  subsystem_hooks().string_handle_text = [](int32_t handle, std::string* out) {
    if (handle != 7) return false;
    *out = "e4";
    return true;
  };
  run({"x=element(7)", "y=element(8)"});
  EXPECT_EQ(x(), ref(4));
  EXPECT_EQ(y(), 0);
}

TEST_F(ElementSearchTest, LiteralRunningIntoTheEndOfTheStringAreaIsRejected) {
  // The last byte of string memory without a zero after it.
  char* last = arena().string_memory + sizeof arena().string_memory - 3;
  last[0] = 'e', last[1] = '4', last[2] = 'x';
  local(el(1), 2) = arena_value(last);
  run({"x=element(z)"});
  EXPECT_EQ(x(), 0);
  last[2] = 0;
  run({"x=element(z)"});
  EXPECT_EQ(x(), ref(4));
  last[0] = last[1] = 0;
}

}  // namespace
}  // namespace vexor::test
