/*
 * Drives compiled brains in tests and defines a small table of test built-ins. The constructor
 * makes code memory writable, generates one stub per row of the given table into stubs_, starts a
 * compiler build with that table and those stubs, and then sets the code mode. compile_text
 * compiles into that compiler and stores the brain's start address in entry_, which run calls with
 * the element's address. The recording built-in writes what it saw into one shared CallRecord,
 * which last_call exposes to tests.
 */
#include "brain_rig.h"

#include <cstring>

#include "brain/code_memory.h"

namespace vexor::test {

namespace {

// Shared by every rig; rec5 overwrites it on each call and adds to its call count.
CallRecord g_last_call;

VEXOR_BUILTIN(test_sub2) {
  // Subtracts as unsigned so the difference wraps modulo 2^32, for example INT_MIN - 1 gives
  // INT_MAX.
  return static_cast<int32_t>(static_cast<uint32_t>(a1) - static_cast<uint32_t>(a2));
}
VEXOR_BUILTIN(test_twice) { return static_cast<int32_t>(static_cast<uint32_t>(a1) * 2u); }
VEXOR_BUILTIN(test_seven) { return 7; }
VEXOR_BUILTIN(test_rec5) {
  CallRecord& r = g_last_call;
  int32_t args[5] = {a1, a2, a3, a4, a5};
  std::memcpy(r.args, args, sizeof args);
  r.self = self;
  // The frame address modulo 16 as seen inside the handler, so tests can check stack alignment at
  // the moment the brain calls out.
  r.frame_alignment = reinterpret_cast<uintptr_t>(__builtin_frame_address(0)) % 16;
  ++r.calls;
  uint32_t sum = 0;
  // Summed as unsigned so large arguments wrap instead of overflowing a signed int.
  for (int32_t v : args) sum += static_cast<uint32_t>(v);
  return static_cast<int32_t>(sum);
}

constexpr BuiltinRow kTestTable[] = {
    {"sub2", 2, 0, 0, test_sub2},
    {"twice", 1, 0, 0, test_twice},
    {"seven", 0, 0, 0, test_seven},
    {"rec5", 5, 0, 0, test_rec5},
    {"visual_picked", 1, 0, 1, builtin_unbuilt},
};

}  // namespace

CallRecord& last_call() { return g_last_call; }
std::span<const BuiltinRow> test_builtin_table() { return kTestTable; }

BrainRig::BrainRig(std::span<const BuiltinRow> table, BrainCodeMode mode) {
  // Called before the stubs are generated, and again before every compile.
  code_memory_make_writable();
  generate_builtin_stubs(table, &stubs_);
  compiler_start_build(compiler_, table, stubs_);
  compiler_.mode = mode;
}

bool BrainRig::compile(const std::vector<std::string>& lines) { return compile_text(join_lines(lines)); }

bool BrainRig::compile_text(std::string_view text) {
  code_memory_make_writable();
  bool ok = compile_brain_text(compiler_, text);
  // entry_ is updated even when compilation fails, so run then uses whatever start address the
  // compiler reports.
  entry_ = brain_start_address(compiler_);
  return ok;
}

int32_t BrainRig::run(ElementRecord& e) { return brain_call(entry_, &e); }

ElementRecord& fresh_element(int index) {
  ElementRecord& e = arena().elements[index];
  // Zeroes every byte of the record, so all its variables start at 0.
  std::memset(&e, 0, sizeof e);
  return e;
}

std::string join_lines(const std::vector<std::string>& lines) {
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) {
    // CR LF goes between lines only, with none after the last line.
    if (i) text += "\r\n";
    text += lines[i];
  }
  return text;
}

}  // namespace vexor::test
