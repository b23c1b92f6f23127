// The aspect data heap: a cursor over the arena's aspect heap that starts at
// the beginning at every project load and only moves forward. Loaders place
// image pixels, camera blocks, tracks and ground maps here, so object records
// can hold their 32-bit arena addresses.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vexor {

// Back to the start of the heap; everything placed before is forgotten.
void aspect_heap_reset();
// Bytes in use.
size_t aspect_heap_used();
// Reserves `bytes` (rounded up to 4) at the cursor, zero-filled. Returns its
// arena address, or 0 when the heap cannot hold it; the cursor then stays put.
int32_t aspect_heap_alloc(size_t bytes);
// Reserves room for `bytes` and copies them there; 0 when the heap is full.
int32_t aspect_heap_copy(const void* data, size_t bytes);

}  // namespace vexor
