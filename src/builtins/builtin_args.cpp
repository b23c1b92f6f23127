/*
 * Turns raw brain values into checked arguments. Element references go through the reference
 * lookup. A text value is either a run-time string handle, resolved through an optional subsystem
 * hook, or an address that must lie in the arena's string pool or string memory.
 */
#include "builtins/builtin_args.h"

#include <algorithm>
#include <cstring>

#include "brain/run_guard.h"
#include "builtins/subsystem_hooks.h"
#include "core/arena.h"
#include "world/project.h"
#include "world/references.h"

namespace vexor {

namespace {

// The text at `value` when it starts inside [area, area + size) and its zero
// comes before the area ends.
bool text_in_area(int32_t value, const char* area, size_t size, std::string* out) {
  uint32_t start = static_cast<uint32_t>(arena_value(area));
  uint32_t v = static_cast<uint32_t>(value);
  // Compared as unsigned 32-bit values. With an area starting at 1000 and 64 bytes long, value
  // 1063 is its last byte and 1064 is refused.
  if (v < start || v - start >= size) return false;
  const char* text = area + (v - start);
  // The zero is searched for only up to the area's end, so a text that runs past it is refused and
  // nothing beyond the area is read.
  const void* zero = std::memchr(text, 0, size - (v - start));
  if (!zero) return false;
  const size_t length = static_cast<size_t>(static_cast<const char*>(zero) - text);
  // The length is charged to the running brain before copying; if the charge fails the argument is
  // bad and `out` stays untouched.
  if (!brain_charge_bytes(length)) return false;
  out->assign(text, length);
  return true;
}

}  // namespace

ElementRecord* element_arg(int32_t ref) { return element_from_ref(ref); }

// Clamped so a corrupt last index never reaches outside the element table; a negative one gives 0.
int last_element_index() { return std::clamp(project().last, 0, kMaxElements - 1); }

bool text_argument(int32_t value, std::string* out) {
  if (static_cast<uint32_t>(value) < kStringHandleLimit) {
    // Without the string-handle hook, every value below the limit is a bad argument.
    auto handle_text = subsystem_hooks().string_handle_text;
    return handle_text && handle_text(value, out);
  }
  const Arena& a = arena();
  return text_in_area(value, a.string_pool, sizeof a.string_pool, out) ||
         text_in_area(value, a.string_memory, sizeof a.string_memory, out);
}

}  // namespace vexor
