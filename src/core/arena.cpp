/*
 * Maps the arena at its fixed address once per process, constructs it in place and fills both
 * identity tables so entry i holds i. g_reserved makes a repeated reserve return true at once and
 * makes release do nothing unless reserved.
 */
#include "core/arena.h"

#include <new>

#include "platform/arena/fixed_mapping.h"

namespace vexor {

namespace {
bool g_reserved = false;
}

bool arena_reserve(std::string* error) {
  if (g_reserved) return true;
  if (!platform::map_fixed(kArenaAddress, kArenaBytes, error)) return false;
  new (reinterpret_cast<void*>(kArenaAddress)) Arena;  // fresh pages are already zero
  Arena& a = arena();
  for (int i = 0; i < kMaxObjects; ++i) a.object_identity[i] = i;
  for (int i = 0; i < kMaxElements; ++i) a.element_identity[i] = i;
  g_reserved = true;
  return true;
}

void arena_release() {
  if (!g_reserved) return;
  platform::unmap_fixed(kArenaAddress, kArenaBytes);
  g_reserved = false;
}

bool arena_reserved() { return g_reserved; }

}  // namespace vexor
