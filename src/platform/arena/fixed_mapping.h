// Memory mapped at a fixed address below 2 GiB, so that the 32-bit values
// brains pass around can be addresses that are the same in every run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vexor::platform {

// Maps `size` bytes of zeroed, readable and writable memory at exactly `address`.
// Refuses (returns false with a message) when any part of the range is taken.
bool map_fixed(uintptr_t address, size_t size, std::string* error);
void unmap_fixed(uintptr_t address, size_t size);

enum class PageAccess { kReadWrite, kReadExecute };
// Switches whole pages; `address` and `size` must be page aligned.
bool protect_pages(void* address, size_t size, PageAccess access);

inline constexpr size_t kPageSize = 4096;
constexpr size_t round_up_to_page(size_t n) { return (n + kPageSize - 1) & ~(kPageSize - 1); }

}  // namespace vexor::platform
