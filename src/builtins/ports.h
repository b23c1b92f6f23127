// Port input and output. The process has no access to processor I/O ports,
// so the 65536 ports are a block of memory: output writes bytes into it and
// input reads them back. A word or double word at port p covers the ports
// p, p + 1, ..., wrapping from 65535 to 0.
#pragma once

#include <cstdint>

#include "core/builtin_abi.h"

namespace vexor {

inline constexpr int kPortCount = 65536;

// Every port reads 0 again.
void ports_clear();

VEXOR_BUILTIN(builtin_output_b);  // port, value
VEXOR_BUILTIN(builtin_output_w);
VEXOR_BUILTIN(builtin_output_d);
VEXOR_BUILTIN(builtin_input_b);   // port → byte, sign-extended
VEXOR_BUILTIN(builtin_input_w);   // port → word, zero-extended
VEXOR_BUILTIN(builtin_input_d);   // port → double word

}  // namespace vexor
