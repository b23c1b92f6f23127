// The shape of a built-in table: every function a brain can call, with its
// argument count, the two flag fields carried as data, and its handler. The
// compiler takes a table as data; the engine's own rows live with the
// built-in families (builtins/engine_table.h), so the compiler depends on no
// family.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/builtin_abi.h"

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

// The row text of a table row, "R|name|N|F|"; the end row is "END".
std::string builtin_row_text(const BuiltinRow& row);
inline constexpr std::string_view kBuiltinEndRowText = "END";

}  // namespace vexor
