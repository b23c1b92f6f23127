// Test rig: compiles brain text against a small table of test built-ins and
// runs it on an element record of the arena.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "brain/brain_compiler.h"
#include "brain/builtin_table.h"
#include "builtins/engine_table.h"
#include "core/arena.h"

namespace vexor::test {

// What the recording built-in saw on its last call.
struct CallRecord {
  int32_t args[5];
  int32_t self;
  uintptr_t frame_alignment;  // frame address mod 16 inside the handler
  int calls;
};
CallRecord& last_call();

// sub2(a,b) = a-b, twice(a) = 2a, seven() = 7, rec5(a..e) records and
// returns their sum, visual_picked(a) = 0.
std::span<const BuiltinRow> test_builtin_table();

class BrainRig {
 public:
  explicit BrainRig(std::span<const BuiltinRow> table = test_builtin_table(),
                    BrainCodeMode mode = BrainCodeMode::kOptimising);
  // Compiles a brain (lines joined with CR LF); true on success.
  bool compile(const std::vector<std::string>& lines);
  bool compile_text(std::string_view text);
  const std::string& error() const { return compiler_.compile_error; }
  // Runs the last compiled brain on `e`; returns EAX.
  int32_t run(ElementRecord& e);
  int32_t entry() const { return entry_; }
  BrainCompiler& compiler() { return compiler_; }

 private:
  std::vector<int32_t> stubs_;
  BrainCompiler compiler_;
  int32_t entry_ = 0;
};

// A cleared element record to run brains on.
ElementRecord& fresh_element(int index = 7);
// Brain variable n (declaration order) of an element.
inline int32_t& local(ElementRecord& e, int n) { return e.locals_storage[kLocalCount - 1 - n]; }

inline constexpr BrainCodeMode kBothModes[] = {BrainCodeMode::kReference, BrainCodeMode::kOptimising};
inline const char* mode_name(BrainCodeMode m) { return m == BrainCodeMode::kReference ? "reference" : "optimising"; }

std::string join_lines(const std::vector<std::string>& lines);

}  // namespace vexor::test
