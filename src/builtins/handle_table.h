// Run-time strings and arrays of brains: blocks of memory named by small
// integer handles. A string block of n characters has n + 1 bytes and always
// keeps a zero in its last byte; an array block of n integers has 4n bytes.
// Brains only ever hold handles, never block addresses, so the blocks live in
// ordinary memory outside the arena.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

namespace vexor {

inline constexpr int32_t kHandleSlots = 8192;
// What creation gives when no slot is free or the block cannot be had.
inline constexpr int32_t kNoHandle = -1;

// One block: its bytes and its recorded size in bytes.
struct HandleBlock {
  uint8_t* data = nullptr;
  size_t size = 0;
};

class HandleTable {
 public:
  // A zeroed block of `bytes` bytes in the lowest empty slot below the
  // used-slot mark, else in the slot at the mark (the mark then grows).
  // kNoHandle when every slot is taken, the size cannot be recorded or the
  // brain run in progress cannot pay for the zeroed bytes (brain/run_guard.h).
  int32_t create(int64_t bytes);
  // Frees the block of the slot; the mark drops by one when the handle is
  // the mark minus one. Handles outside 0..8191 do nothing.
  void kill(int32_t handle);
  // The block a handle names; null when the handle is outside 0..8191 or its
  // slot is empty.
  const HandleBlock* block(int32_t handle) const;
  int32_t mark() const { return mark_; }
  // Frees every block and sets the mark to 0 (start and end of every run).
  void clear();

 private:
  struct FreeBytes {
    void operator()(uint8_t* p) const { std::free(p); }
  };
  struct Slot {
    std::unique_ptr<uint8_t, FreeBytes> bytes;
    HandleBlock block;
  };
  Slot slots_[kHandleSlots];
  int32_t mark_ = 0;
};

HandleTable& handle_table();

// Called when a run starts and when it is torn down: every block is freed.
inline void handle_table_clear() { handle_table().clear(); }

// The text a block holds: its bytes up to the first zero or the block's end.
std::string_view block_text(const HandleBlock& b);

// Stores `text` as the block's text, cut to the block's size less one so the
// terminating zero always fits. A block of 0 bytes takes nothing, nor does
// any block when the brain run in progress cannot pay for the bytes.
void block_store_text(const HandleBlock& b, std::string_view text);

}  // namespace vexor
