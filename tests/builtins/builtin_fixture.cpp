/*
 * Sets up and tears down the shared engine state that built-in tests run in. SetUp first saves the
 * installed subsystem hooks, because reset overwrites them with defaults. reset then zeroes the
 * arena's elements, objects and globals, resets the run state, clears the exit code and boxes, and
 * builds an 8-element project. reset is virtual and SetUp calls it after construction, so a
 * subclass's override (such as one that adds frames) takes effect from the first test. TearDown
 * puts the saved hooks back and empties the project lines, leaving last at -1.
 */
#include "builtin_fixture.h"

#include <cstring>

#include "builtins/builtin_run_state.h"
#include "builtins/subsystem_hooks.h"
#include "core/arena.h"
#include "core/engine_state.h"
#include "world/project.h"
#include "world/references.h"

namespace vexor::test {

void BuiltinTest::SetUp() {
  saved_hooks_ = subsystem_hooks();
  reset();
}

void BuiltinTest::reset() {
  std::memset(arena().elements, 0, sizeof arena().elements);
  std::memset(arena().objects, 0, sizeof arena().objects);
  std::memset(arena().globals, 0, sizeof arena().globals);
  subsystem_hooks() = SubsystemHooks{};
  builtin_run_state() = BuiltinRunState{};
  engine().exit_code = -1;
  engine().message_boxes.clear();
  make_project(8);
}

void BuiltinTest::TearDown() {
  subsystem_hooks() = saved_hooks_;
  engine().exit_code = -1;
  engine().message_boxes.clear();
  ProjectTable& p = project();
  for (auto& line : p.lines) line.clear();
  p.last = -1;
}

void BuiltinTest::make_project(int count) {
  ProjectTable& p = project();
  for (auto& line : p.lines) line.clear();
  // Each line reads "eN|x|y", so element 3 is named e3.
  for (int i = 0; i < count; ++i) p.lines[i] = "e" + std::to_string(i) + "|x|y";
  p.last = count - 1;
  // Records past the last one copy it; with count 8, elements 8 up to kMaxElements-1 all equal
  // element 7.
  for (int i = count; i < kMaxElements; ++i) arena().elements[i] = arena().elements[count - 1];
}

void BuiltinTest::give_frames(int i, int first_object, int frames, int32_t kind) {
  ElementRecord& e = el(i);
  // First and current frame point at the same object, so the element starts on frame 1.
  e.first_frame = e.current_frame = object_ref(first_object);
  e.frame_count = frames;
  for (int k = 0; k < frames; ++k) arena().objects[first_object + k].kind_tag = kind;
}

ElementRecord& BuiltinTest::el(int i) { return arena().elements[i]; }
int32_t BuiltinTest::ref(int i) { return element_ref(i); }

void BuiltinTest::set_position(int i, int32_t x, int32_t y, int32_t z) {
  el(i).position_x = x;
  el(i).position_y = y;
  el(i).position_z = z;
}

void BuiltinTest::set_velocity(int i, int32_t x, int32_t y, int32_t z) {
  el(i).velocity_x = x;
  el(i).velocity_y = y;
  el(i).velocity_z = z;
}

void BuiltinTest::run(const std::vector<std::string>& lines, int self) {
  std::vector<std::string> all = {"var x", "var y", "var z"};
  all.insert(all.end(), lines.begin(), lines.end());
  // ASSERT_TRUE returns from this void helper on failure, so a brain that does not compile is
  // never run.
  ASSERT_TRUE(rig_.compile(all)) << rig_.error();
  rig_.run(el(self));
}

}  // namespace vexor::test
