// String built-ins of brains: run-time strings named by handles (see
// handle_table.h), written only through handles, read through the text
// argument rule (a handle of a live block, or a text address in the arena).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/builtin_abi.h"

namespace vexor {

// The number a text reads as: unsigned 32-bit with automatic base (0x → 16,
// leading 0 → 8, else 10) after blanks and an optional sign; a value beyond
// 4294967295 gives 4294967295; a minus sign negates in 32 bits.
int32_t text_number(std::string_view text);

// `value` as decimal text: decimals > 0 → value / 10^decimals with exactly
// that many digits after the point; 0 → the integer; < 0 → six decimals.
// At most `max_chars` characters: the start of the full text.
std::string decimal_text(int32_t value, int32_t decimals, size_t max_chars);

// Run-time error for a built-in whose first argument must be a string
// handle: "First parameter of NAME() instruction must be a string variable,
// not a constant string." (`instruction` is the upper-case name).
void string_variable_error(std::string_view instruction);

VEXOR_BUILTIN(builtin_str_create);     // n → handle of a string of at most n characters
VEXOR_BUILTIN(builtin_str_kill);       // handle (also a_kill)
VEXOR_BUILTIN(builtin_str_copy);       // dst, text, start, length
VEXOR_BUILTIN(builtin_str_add);        // dst, text
VEXOR_BUILTIN(builtin_str_comp);       // a, b, mode → order of a and b
VEXOR_BUILTIN(builtin_str_len);        // text → characters
VEXOR_BUILTIN(builtin_str_chr);        // dst, code → code
VEXOR_BUILTIN(builtin_str_num);        // dst, value, decimals → characters written
VEXOR_BUILTIN(builtin_str_val);        // text → number
VEXOR_BUILTIN(builtin_str_input);      // dst = the typed text
VEXOR_BUILTIN(builtin_str_input_set);  // typed text = text

}  // namespace vexor
