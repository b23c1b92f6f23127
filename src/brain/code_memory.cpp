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

// Saves the registers the C++ caller expects kept, calls the brain with EDI
// set, returns its EAX.
void emit_trampoline(CodeCursor& c) {
  constexpr Reg kSaved[] = {kEbx, kEbp, kR12, kR13, kR14, kR15};
  for (Reg r : kSaved) emit_push64(c, r);
  emit_alu64_ri8(c, Alu::kSub, kEsp, 8);  // keep the call 16-byte aligned
  emit_mov_rr(c, kEax, kEdi);              // entry
  emit_mov_rr(c, kEdi, kEsi);              // running element
  emit_call64_r(c, kEax);
  emit_alu64_ri8(c, Alu::kAdd, kEsp, 8);
  for (int i = 5; i >= 0; --i) emit_pop64(c, kSaved[i]);
  emit_ret(c);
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
  // No trampoline before the first build: nothing can run yet.
  if (arena().builtin_stubs[0] == 0) return 0;
  if (!code_memory_make_executable()) return 0;
  auto run = reinterpret_cast<Trampoline>(reinterpret_cast<uintptr_t>(arena().builtin_stubs));
  return run(static_cast<uint32_t>(entry), static_cast<uint32_t>(reinterpret_cast<uintptr_t>(self)));
}

}  // namespace vexor
