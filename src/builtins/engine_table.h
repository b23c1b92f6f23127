// The engine's built-in table: the rows of builtin_table.def bound to the
// handlers of every family, in family order.
#pragma once

#include <span>

#include "brain/builtin_table.h"

namespace vexor {

// kBuiltinCount rows.
std::span<const BuiltinRow> engine_builtin_table();

// Shared handler of every built-in whose family is not written yet: it does
// nothing and gives 0. Rows move off it as their families are implemented.
VEXOR_BUILTIN(builtin_unbuilt);

}  // namespace vexor
