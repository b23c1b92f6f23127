#include "brain/code_memory.h"

#include "brain/x64_emit.h"
#include "platform/arena/fixed_mapping.h"

namespace vexor {

namespace {

using namespace x64;

constexpr size_t kCodeMemoryBytes = kCodeBufferPages + kBuiltinStubBytes;
static_assert(offsetof(Arena, builtin_stubs) == offsetof(Arena, code_buffer) + kCodeBufferPages,
              "the stub area must follow the code buffer");

using Trampoline = int32_t (*)(uint32_t entry, uint32_t self);

bool switch_code_memory(platform::PageAccess access) {
  return platform::protect_pages(arena().code_buffer, kCodeMemoryBytes, access);
}

// Places in the trampoline's room: the stop entries (one per BrainStop
// other than kNone, each loading its reason) and the common stop routine.
constexpr uint32_t kStopEntryOffset[] = {0, 160, 176};
constexpr uint32_t kStopCommonOffset = 192;

// Saves the registers the C++ caller expects kept and the guard cells of an
// enclosing run (execute nests runs), sets them for this run, calls the
// brain with EDI set and returns its EAX. The stop routine behind it is
// entered by a jump from anywhere in the brain, however deep in gosubs:
// it records why, puts the stack back where the run started and leaves
// through the same epilogue with EAX = 0.
void emit_trampoline(CodeCursor& c) {
  const int32_t resume = arena_value(&arena().brain_resume_stack);
  const int32_t floor = arena_value(&arena().brain_stack_floor);
  constexpr Reg kSaved[] = {kEbx, kEbp, kR12, kR13, kR14, kR15};
  c.limit = kStopEntryOffset[1];
  for (Reg r : kSaved) emit_push64(c, r);
  emit_push64_ma(c, resume);
  emit_push64_ma(c, floor);
  emit_alu64_ri8(c, Alu::kSub, kEsp, 8);  // keep the call 16-byte aligned
  emit_mov64_mar(c, resume, kEsp);
  // The brain starts with its return address pushed; each gosub pushes one more.
  emit_lea64_rmd(c, kEax, kEsp, -8 * (1 + kGosubDepthLimit));
  emit_mov64_mar(c, floor, kEax);
  emit_mov_rr(c, kEax, kEdi);              // entry
  emit_mov_rr(c, kEdi, kEsi);              // running element
  emit_call64_r(c, kEax);
  const uint8_t* epilogue = c.here();
  emit_alu64_ri8(c, Alu::kAdd, kEsp, 8);
  emit_pop64_ma(c, floor);
  emit_pop64_ma(c, resume);
  for (int i = 5; i >= 0; --i) emit_pop64(c, kSaved[i]);
  emit_ret(c);

  const uint8_t* common = c.base + kStopCommonOffset;
  for (BrainStop why : {BrainStop::kTooMuchWork, BrainStop::kGosubTooDeep}) {
    c.pos = kStopEntryOffset[static_cast<int>(why)];
    c.limit = c.pos + 16;
    emit_mov_ri(c, kEdi, static_cast<int32_t>(why));
    emit_jmp_near_to(c, common);
  }
  c.pos = kStopCommonOffset;
  c.limit = kTrampolineBytes;
  emit_mov64_rma(c, kEsp, resume);
  emit_mov64_ri(c, kEax, reinterpret_cast<uint64_t>(&brain_run_stopped));
  emit_call64_r(c, kEax);
  emit_alu_rr(c, Alu::kXor, kEax, kEax);
  emit_jmp_near_to(c, epilogue);
}

// Brain registers to the C++ calling convention; the brain stack may be at
// any 8-byte alignment (gosub pushes), so the stub aligns it itself.
void emit_stub(CodeCursor& c, BuiltinHandler handler) {
  emit_push64(c, kEbp);
  emit_mov64_rr(c, kEbp, kEsp);
  emit_push64(c, kEdi);
  emit_alu64_ri8(c, Alu::kAnd, kEsp, -16);
  emit_mov_rr(c, kR9, kEdi);   // self
  emit_mov_rr(c, kR8, kEsi);   // a5
  emit_mov_rr(c, kEdi, kEax);  // a1
  emit_mov_rr(c, kEsi, kEbx);  // a2
  emit_mov_rr(c, kR10, kEdx);
  emit_mov_rr(c, kEdx, kEcx);  // a3
  emit_mov_rr(c, kEcx, kR10);  // a4
  emit_mov64_ri(c, kEax, reinterpret_cast<uint64_t>(handler));
  emit_call64_r(c, kEax);
  emit_mov64_rmd(c, kEdi, kEbp, -8);
  emit_leave(c);
  emit_ret(c);
}

}  // namespace

bool code_memory_make_writable() {
  if (!arena().code_executable) return true;
  if (!switch_code_memory(platform::PageAccess::kReadWrite)) return false;
  arena().code_executable = 0;
  return true;
}

bool code_memory_make_executable() {
  if (arena().code_executable) return true;
  if (!switch_code_memory(platform::PageAccess::kReadExecute)) return false;
  arena().code_executable = 1;
  return true;
}

bool code_memory_is_executable() { return arena().code_executable != 0; }

bool generate_builtin_stubs(std::span<const BuiltinRow> table, std::vector<int32_t>* stubs) {
  stubs->clear();
  if (table.size() > static_cast<size_t>(kStubSlots)) return false;
  CodeCursor c{arena().builtin_stubs, 0, kTrampolineBytes, false};
  emit_trampoline(c);
  for (size_t i = 0; i < table.size(); ++i) {
    uint32_t start = kTrampolineBytes + static_cast<uint32_t>(i) * kStubSlotBytes;
    c.pos = start;
    c.limit = start + kStubSlotBytes;
    emit_stub(c, table[i].handler);
    stubs->push_back(arena_value(arena().builtin_stubs + start));
  }
  return !c.overflow;
}

int32_t brain_call(int32_t entry, ElementRecord* self) {
  // Begun even when nothing runs, so no stop reason outlives its run.
  brain_run_begin();
  int32_t result = 0;
  // No trampoline before the first build: nothing can run yet.
  if (arena().builtin_stubs[0] != 0 && code_memory_make_executable()) {
    auto run = reinterpret_cast<Trampoline>(reinterpret_cast<uintptr_t>(arena().builtin_stubs));
    result = run(static_cast<uint32_t>(entry), static_cast<uint32_t>(reinterpret_cast<uintptr_t>(self)));
  }
  brain_run_end();
  return result;
}

const uint8_t* brain_stop_entry(BrainStop why) {
  return arena().builtin_stubs + kStopEntryOffset[static_cast<int>(why)];
}

}  // namespace vexor
