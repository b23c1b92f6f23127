// The arena: one block mapped at a fixed address below 2 GiB that holds every
// table brains can address or stored files refer to. Its layout is the same in
// every run of the same build, so element references, text addresses and brain
// entries fit in 32 bits and survive in saved games.
//
// Everything else (meshes, textures, sound buffers, file buffers) lives in
// ordinary C++ objects outside the arena.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/element_record.h"

namespace vexor {

// Capacities. They bind the rest of the engine.
inline constexpr uintptr_t kArenaAddress = 0x10000000;
inline constexpr int kMaxElements = 256;
inline constexpr int kMaxObjects = 4096;
inline constexpr int kGlobalCount = 2048;
inline constexpr int kScreenWidth8 = 640;
inline constexpr int kScreenHeight8 = 480;
inline constexpr size_t kScreen8Bytes = 311296;  // 480 rows of 640 bytes, rounded up
inline constexpr size_t kStringMemoryBytes = 2621440;
inline constexpr size_t kAspectHeapBytes = 3145728;
inline constexpr size_t kCollisionMapBytes = 65536;
inline constexpr size_t kSineTable8Bytes = 115200;
inline constexpr size_t kSineTable32Bytes = 14400;
inline constexpr size_t kAtanTableBytes = 2880;
inline constexpr size_t kRandomTableBytes = 2000;
inline constexpr size_t kPanelImageBytes = 16384;
inline constexpr size_t kTrackBufferBytes = 524288;
// Room for 256 different brains of a few hundred lines each, with plenty to
// spare: pages never written are never backed by memory. Compiled code
// reaches the stubs behind the buffer and the arena's tables with 32-bit
// displacements, which this size leaves far in range.
inline constexpr size_t kCodeBufferBytes = 8388608;
inline constexpr size_t kCodeBufferPages = 8388608;  // whole pages around the code buffer
inline constexpr size_t kStringPoolBytes = 1048576;
inline constexpr int kTempSlotCount = 1024;
inline constexpr size_t kBuiltinStubBytes = 65536;  // brain trampoline plus one stub per built-in

struct Arena {
  ElementRecord elements[kMaxElements];
  ObjectRecord objects[kMaxObjects];
  int32_t globals[kGlobalCount];
  uint8_t collision_map[kCollisionMapBytes];  // byte i * 256 + j for the pair i, j

  // Identity tables: entry i is i (object sharing points entries elsewhere).
  int32_t object_identity[kMaxObjects];
  int32_t element_identity[kMaxElements];

  // Brain temporaries, one 32-bit cell per slot of a statement.
  int32_t temp_slots[kTempSlotCount];
  // String literals of brains, appended by the compiler, passed by address.
  char string_pool[kStringPoolBytes];
  // Every text the engine creates while working; filled from the top down.
  char string_memory[kStringMemoryBytes];
  // Aspect file data, filled upward from the start at each project load.
  uint8_t aspect_heap[kAspectHeapBytes];
  uint8_t track_buffer[kTrackBufferBytes];

  // Lookup tables, loaded once at start.
  int8_t sine_table8[kSineTable8Bytes];
  int32_t sine_table32[kSineTable32Bytes / 4];
  int32_t atan_table[kAtanTableBytes / 4];
  uint8_t random_table[kRandomTableBytes];

  uint8_t panel_image[kPanelImageBytes];
  uint8_t screen8[kScreen8Bytes];

  // Results of the last brain build that other parts read.
  int32_t string_pool_used;     // bytes of string_pool taken so far
  int32_t brain_errors;         // non-zero when a brain failed; cleared by the caller
  int32_t picking_used;         // a brain calls visual_picked
  int32_t literal_range_start;  // string_pool addresses of this build's literals
  int32_t literal_range_end;
  int32_t code_executable;      // code pages are currently read + execute

  // Run-time guards of the running brain, which compiled code reaches by
  // absolute address (see brain/run_guard.h).
  int32_t brain_work_left;      // jumps back, gosubs and executes the run may still make
  int64_t brain_resume_stack;   // stack pointer a stopped brain run unwinds to
  int64_t brain_stack_floor;    // a gosub with the stack pointer at or below this nests too deep

  // Compiled brains. Writable while brains compile, executable while they run;
  // it owns its pages alone so the switch touches nothing else.
  alignas(4096) uint8_t code_buffer[kCodeBufferPages];
  // Generated calling stubs of the built-ins and the brain trampoline. They
  // follow the code buffer and switch with it.
  uint8_t builtin_stubs[kBuiltinStubBytes];
};
static_assert(kBuiltinStubBytes % 4096 == 0);
static_assert(kCodeBufferBytes <= kCodeBufferPages);
static_assert(sizeof(Arena) % 4096 == 0);

inline constexpr size_t kArenaBytes = sizeof(Arena);
static_assert(kArenaAddress + kArenaBytes < 0x7fff8000, "arena must stay below the sanitizer shadow");

// Maps the arena (once per process). False with a message when the range is taken.
bool arena_reserve(std::string* error);
void arena_release();
bool arena_reserved();

// The arena; valid between arena_reserve and arena_release.
inline Arena& arena() { return *reinterpret_cast<Arena*>(kArenaAddress); }

// The 32-bit value brains see for an address inside the arena.
inline int32_t arena_value(const void* p) {
  return static_cast<int32_t>(reinterpret_cast<uintptr_t>(p));
}
template <typename T>
inline T* arena_pointer(int32_t value) {
  return reinterpret_cast<T*>(static_cast<uintptr_t>(static_cast<uint32_t>(value)));
}
// True when [value, value + size) lies inside the arena.
inline bool arena_contains(int32_t value, size_t size = 1) {
  uint32_t v = static_cast<uint32_t>(value);
  return v >= kArenaAddress && size <= kArenaBytes && v - kArenaAddress <= kArenaBytes - size;
}

}  // namespace vexor
