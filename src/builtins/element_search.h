// Built-ins that name elements: by name, by index offset, by searching the
// table for group bits, and the two that turn on the first element found off
// in a range (`on_list`, `on_range`). Results are element references; 0 means
// none.
#pragma once

#include <optional>

#include "core/builtin_abi.h"
#include "core/element_record.h"

namespace vexor {

// Mask of `random_element`: it takes no mask, so every group bit matches.
inline constexpr int32_t kRandomElementMask = -1;

// Does a search in this mode count the element? Modes ±1 always, ±2 when it
// is off, ±3 when it is on; other modes never.
bool counts_in_find_mode(const ElementRecord& e, int32_t mode);

// The `count`th element after `start` (forward when mode >= 0, backward
// otherwise) whose group bits meet `mask`, that the mode counts and, when
// `machine` is given, that this machine number owns; 0 when the search runs
// out. `count` must be at least 1.
int32_t find_element(int32_t start, int32_t mask, int32_t count, int32_t mode, std::optional<int32_t> machine);

VEXOR_BUILTIN(builtin_element);          // name text → reference; -1 and the error box when unknown
VEXOR_BUILTIN(builtin_element_find);     // start, mask, count, mode → reference or 0
VEXOR_BUILTIN(builtin_element_index);    // e, n → the element n places after e
VEXOR_BUILTIN(builtin_first_element);
VEXOR_BUILTIN(builtin_last_element);
VEXOR_BUILTIN(builtin_nearest_element);  // e, mask → nearest other element that is on and matches
VEXOR_BUILTIN(builtin_random_element);   // e → a random other element that is on and matches
VEXOR_BUILTIN(builtin_on_list);          // first, count, step → the element turned on, or 0
VEXOR_BUILTIN(builtin_on_range);         // first, last → on_list(first, elements between, 1)

}  // namespace vexor
