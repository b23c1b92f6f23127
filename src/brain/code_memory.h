// Code memory of the brains: the code buffer and the stub area of the arena,
// switched between writable (while compiling) and executable (while running),
// never both. Also the generated calling stubs of the built-ins and the
// trampoline through which the engine runs a brain.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "brain/builtin_table.h"
#include "core/arena.h"
#include "brain/run_guard.h"

namespace vexor {

// The trampoline, with the stop routine of a brain run behind it.
inline constexpr uint32_t kTrampolineBytes = 256;
inline constexpr uint32_t kStubSlotBytes = 64;
inline constexpr int kStubSlots = static_cast<int>((kBuiltinStubBytes - kTrampolineBytes) / kStubSlotBytes);

// Switch the code buffer and the stub area together. False when mprotect fails.
bool code_memory_make_writable();
bool code_memory_make_executable();
bool code_memory_is_executable();

// Writes the trampoline and one stub per row of `table` into the stub area
// (code memory must be writable). A stub moves the brain's argument registers
// EAX, EBX, ECX, EDX, ESI and the element in EDI into an ordinary call of the
// row's handler, with the stack aligned, and restores EDI. `stubs` receives
// each row's stub address. False when the table has more rows than slots.
bool generate_builtin_stubs(std::span<const BuiltinRow> table, std::vector<int32_t>* stubs);

// Runs the compiled brain at `entry` with EDI = `self` (a record of the
// arena's element table) and returns EAX. Gives 0 before any build.
// Switches code memory to executable when it is not. The C++ caller's
// registers are preserved as for an ordinary call. A run that a guard
// stops gives 0 (brain_stop_reason tells why); calls nest through execute.
int32_t brain_call(int32_t entry, ElementRecord* self);

// Where compiled code jumps to stop its run for `why` (in the stub area).
const uint8_t* brain_stop_entry(BrainStop why);

}  // namespace vexor
