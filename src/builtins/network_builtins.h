// Network built-ins of brains: whether the game is networked and hosted
// here, machine numbers and their activity, the mismatch flag, elements by
// owning machine, and short texts between machines.
#pragma once

#include "core/builtin_abi.h"

namespace vexor {

VEXOR_BUILTIN(builtin_machine_number_set);    // n → the stored number (0..100)
VEXOR_BUILTIN(builtin_machine_number);        // → own number
VEXOR_BUILTIN(builtin_machine_status);        // n → activity of machine n
VEXOR_BUILTIN(builtin_network_mismatch);      // → -1 after a foreign message
VEXOR_BUILTIN(builtin_network_mode);          // → -1 while connected
VEXOR_BUILTIN(builtin_machine_element_find);  // start, mask, machine, mode → element
VEXOR_BUILTIN(builtin_machine_element);       // e → its owning machine
VEXOR_BUILTIN(builtin_host);                  // → -1 on the host
VEXOR_BUILTIN(builtin_str_send);              // text, mask → sent or 0
VEXOR_BUILTIN(builtin_str_poll);              // variable, mask

}  // namespace vexor
