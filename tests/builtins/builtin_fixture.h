// A small project in the arena for running brains that call the engine's
// built-ins: element lines with names, cleared records, and a rig compiled
// against the engine's table.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "brain/brain_rig.h"
#include "builtins/subsystem_hooks.h"
#include "core/element_record.h"

namespace vexor::test {

class BuiltinTest : public ::testing::Test {
 protected:
  // Keeps the hooks other subsystems installed and restores them afterwards.
  void SetUp() override;
  void TearDown() override;
  // Cleared records, globals and hooks, a project of 8 elements, no exit
  // code and no boxes; tests of several cases call it per case.
  virtual void reset();

  // A project of `count` elements named e0, e1, ... (records cleared, all
  // past the last copied from the last, as loading leaves them).
  void make_project(int count);
  // Gives element i `frames` animation frames of `kind` starting at object
  // `first_object`, at frame 1.
  void give_frames(int i, int first_object, int frames, int32_t kind);

  ElementRecord& el(int i);
  int32_t ref(int i);
  void set_position(int i, int32_t x, int32_t y, int32_t z);
  void set_velocity(int i, int32_t x, int32_t y, int32_t z);

  // Compiles `lines` (after "var x", "var y", "var z") and runs them on
  // element `self`; variables x, y, z are locals 0, 1, 2.
  void run(const std::vector<std::string>& lines, int self = 1);
  int32_t x(int self = 1) { return local(el(self), 0); }
  int32_t y(int self = 1) { return local(el(self), 1); }

  BrainRig rig_{engine_builtin_table()};

 private:
  SubsystemHooks saved_hooks_;
};

// The brain statement text of a value: decimal.
inline std::string num(int64_t v) { return std::to_string(v); }

}  // namespace vexor::test
