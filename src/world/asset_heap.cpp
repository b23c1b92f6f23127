/*
 * Hands out the arena's aspect heap by a single cursor: each reservation is rounded up to 4 bytes,
 * zero-filled and placed at the cursor, which then moves past it; reset moves it back to the
 * start.
 */
#include "world/asset_heap.h"

#include <cstring>

#include "core/arena.h"

namespace vexor {
namespace {
size_t g_cursor = 0;
}  // namespace

void aspect_heap_reset() { g_cursor = 0; }

size_t aspect_heap_used() { return g_cursor; }

int32_t aspect_heap_alloc(size_t bytes) {
  size_t rounded = (bytes + 3) & ~size_t{3};
  // The first test catches rounding that wrapped past the largest size_t; the second keeps
  // reservations inside the heap.
  if (rounded < bytes || rounded > kAspectHeapBytes - g_cursor) return 0;
  uint8_t* p = arena().aspect_heap + g_cursor;
  std::memset(p, 0, rounded);
  g_cursor += rounded;
  return arena_value(p);
}

int32_t aspect_heap_copy(const void* data, size_t bytes) {
  int32_t at = aspect_heap_alloc(bytes);
  if (at != 0 && bytes != 0) std::memcpy(arena_pointer<uint8_t>(at), data, bytes);
  return at;
}

}  // namespace vexor
