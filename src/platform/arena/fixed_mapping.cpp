/*
 * Maps anonymous private memory at an exact address with MAP_FIXED_NOREPLACE, so an existing
 * mapping is never replaced. It also switches page protection. Failures return false, with the
 * reason when an error string is given.
 */
#include "platform/arena/fixed_mapping.h"

#include <sys/mman.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace vexor::platform {

bool map_fixed(uintptr_t address, size_t size, std::string* error) {
  void* want = reinterpret_cast<void*>(address);
  void* got = mmap(want, size, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
  if (got == MAP_FAILED) {
    if (error) {
      char buf[160];
      std::snprintf(buf, sizeof buf, "cannot map the engine arena at 0x%zx: %s",
                    static_cast<size_t>(address), std::strerror(errno));
      *error = buf;
    }
    return false;
  }
  // Kernels before 4.17 treat the flag as a hint and may map elsewhere.
  if (got != want) {
    // A mapping placed elsewhere is removed, so a failed call leaves nothing mapped.
    munmap(got, size);
    if (error) *error = "the address range of the engine arena is already in use";
    return false;
  }
  return true;
}

void unmap_fixed(uintptr_t address, size_t size) {
  munmap(reinterpret_cast<void*>(address), size);
}

bool protect_pages(void* address, size_t size, PageAccess access) {
  // Any access other than read-write gives read and execute, so pages are never writable and
  // executable at once.
  int prot = access == PageAccess::kReadWrite ? (PROT_READ | PROT_WRITE) : (PROT_READ | PROT_EXEC);
  return mprotect(address, size, prot) == 0;
}

}  // namespace vexor::platform
