// Array built-ins of brains: blocks of 32-bit integers named by handles (see
// handle_table.h). Every index, offset and count is checked against the
// block: a read outside it gives 0 and a write outside it does nothing.
#pragma once

#include <cstddef>

#include "core/builtin_abi.h"

namespace vexor {

// a_load takes no larger file: 16 million integers, far more than brains
// keep, and a bound on what one call can make the engine allocate.
inline constexpr size_t kArrayFileMaxBytes = size_t{64} << 20;

VEXOR_BUILTIN(builtin_a_create);       // n → handle of n zero integers
VEXOR_BUILTIN(builtin_a);              // array, i → integer i
VEXOR_BUILTIN(builtin_a2);             // array, x, y, w → integer y*w + x
VEXOR_BUILTIN(builtin_a_set);          // array, i, v → v
VEXOR_BUILTIN(builtin_a2_set);         // array, x, y, w, v → v
VEXOR_BUILTIN(builtin_a_byte);         // array, offset → byte 0..255
VEXOR_BUILTIN(builtin_a_byte_set);     // array, offset, v → v AND 255
VEXOR_BUILTIN(builtin_a_word);         // array, offset → word 0..65535
VEXOR_BUILTIN(builtin_a_word_set);     // array, offset, v → v AND 65535
VEXOR_BUILTIN(builtin_a_dword);        // array, offset → integer
VEXOR_BUILTIN(builtin_a_dword_set);    // array, offset, v → v
VEXOR_BUILTIN(builtin_a_size);         // handle → recorded size in bytes
VEXOR_BUILTIN(builtin_a_load);         // file → new array of (size / 4) + 4 integers
VEXOR_BUILTIN(builtin_a_save);         // array, file → 0
VEXOR_BUILTIN(builtin_a_interpolate);  // array, t, period, width, keys → last integer written
VEXOR_BUILTIN(builtin_a_copy);         // source, destination, source index, destination index, count

}  // namespace vexor
