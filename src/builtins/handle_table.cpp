/*
 * Keeps the slot table of run-time blocks. create charges the brain run, then takes the lowest
 * empty slot below mark_, or else slot mark_. kill frees a slot and lowers the mark only for the
 * top slot. Helpers read and write zero-terminated text inside a block, and a static initializer
 * installs the hook that turns string handles into text.
 */
#include "builtins/handle_table.h"

#include <algorithm>
#include <cstring>

#include "brain/run_guard.h"
#include "builtins/subsystem_hooks.h"

namespace vexor {

int32_t HandleTable::create(int64_t bytes) {
  if (bytes < 0 || bytes > INT32_MAX) return kNoHandle;
  // A zeroed block is work that grows with its size.
  if (!brain_charge_bytes(static_cast<uint64_t>(bytes), kZeroedBytesPerUnit)) return kNoHandle;
  int32_t slot = 0;
  while (slot < mark_ && slots_[slot].bytes) ++slot;
  // This is reached only when the mark is already 8192 and every slot below it holds a block.
  if (slot == kHandleSlots) return kNoHandle;
  // calloc leaves large blocks to fresh zero pages instead of writing them.
  auto* p = static_cast<uint8_t*>(std::calloc(bytes ? static_cast<size_t>(bytes) : 1, 1));
  if (!p) return kNoHandle;
  slots_[slot].bytes.reset(p);
  slots_[slot].block = {p, static_cast<size_t>(bytes)};
  if (slot == mark_) ++mark_;
  return slot;
}

void HandleTable::kill(int32_t handle) {
  if (handle < 0 || handle >= kHandleSlots) return;
  slots_[handle].bytes.reset();
  slots_[handle].block = {};
  // The mark drops by one only, even when slots just below are also empty.
  if (handle == mark_ - 1) --mark_;
}

const HandleBlock* HandleTable::block(int32_t handle) const {
  if (handle < 0 || handle >= kHandleSlots || !slots_[handle].bytes) return nullptr;
  return &slots_[handle].block;
}

void HandleTable::clear() {
  for (Slot& s : slots_) {
    s.bytes.reset();
    s.block = {};
  }
  mark_ = 0;
}

HandleTable& handle_table() {
  static HandleTable table;
  return table;
}

std::string_view block_text(const HandleBlock& b) {
  const char* text = reinterpret_cast<const char*>(b.data);
  const void* zero = std::memchr(text, 0, b.size);
  // Without a zero byte, the whole block is the text.
  return {text, zero ? static_cast<size_t>(static_cast<const char*>(zero) - text) : b.size};
}

void block_store_text(const HandleBlock& b, std::string_view text) {
  if (b.size == 0) return;
  // One byte is kept for the terminator, so a 5-byte block stores at most 4 characters.
  size_t n = std::min(text.size(), b.size - 1);
  if (!brain_charge_bytes(n)) return;
  if (n > 0) std::memmove(b.data, text.data(), n);  // an empty view may have no buffer
  b.data[n] = 0;
}

namespace {

bool string_handle_text(int32_t handle, std::string* out) {
  const HandleBlock* b = handle_table().block(handle);
  if (!b) return false;
  const std::string_view text = block_text(*b);
  // The copy is charged by text length before it is made.
  if (!brain_charge_bytes(text.size())) return false;
  out->assign(text);
  return true;
}

// The text argument rule of every family reaches run-time strings here.
[[maybe_unused]] const bool kHookInstalled = [] {
  // Runs during static initialisation, before any brain can ask for text.
  subsystem_hooks().string_handle_text = string_handle_text;
  return true;
}();

}  // namespace

}  // namespace vexor
