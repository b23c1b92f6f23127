// Checked reading of the values brains pass to built-ins. A brain's value is
// never trusted: an element must be the start of a record inside the element
// table, a text must lie in the arena's string areas with its terminating
// zero. Anything else is a bad argument, for which the built-in gives 0 or
// does nothing.
#pragma once

#include <cstdint>
#include <string>

#include "core/element_record.h"

namespace vexor {

// The record an element reference names; null for references with bit 31
// set (cloned models), unaligned values and values outside the table.
ElementRecord* element_arg(int32_t ref);

// Index of the project's last element (0..255; 0 when the project is empty).
int last_element_index();

// Text argument: a value below 8192 whose run-time string slot is in use
// names that string; any other value is the address of a zero-terminated
// text, accepted only inside the string pool or the string memory. False
// (and `out` untouched) for anything else.
bool text_argument(int32_t value, std::string* out);

// Handles at or above this are text addresses.
inline constexpr uint32_t kStringHandleLimit = 8192;

}  // namespace vexor
