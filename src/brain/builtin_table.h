// The built-in table: every function a brain can call, with its argument
// count, the two flag fields carried as data, and its handler. The rows are
// written once, in builtin_table.def; everything else (the keyword list, the
// calling stubs) is generated from them.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "brain/builtin_abi.h"

namespace vexor {

inline constexpr int kBuiltinCount = 474;
inline constexpr int kBuiltinMaxArgs = 5;

struct BuiltinRow {
  std::string_view name;  // lower case; unique within a table
  int8_t args;            // 0..5
  int8_t r;               // carried, never read
  int8_t f;               // carried, never read
  BuiltinHandler handler;
};

// The engine's table, kBuiltinCount rows in family order.
std::span<const BuiltinRow> engine_builtin_table();

// The row text of a table row, "R|name|N|F|"; the end row is "END".
std::string builtin_row_text(const BuiltinRow& row);
inline constexpr std::string_view kBuiltinEndRowText = "END";

// Shared handler of every built-in whose family is not written yet: it does
// nothing and gives 0. Rows move off it as their families are implemented.
VEXOR_BUILTIN(builtin_unbuilt);

}  // namespace vexor
