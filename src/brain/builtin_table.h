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

// How the optimising generator may compute a call in line instead of
// calling its handler. Only handlers whose result depends on their arguments
// alone, that read and write nothing else, carry a form; the form computes
// exactly what the handler returns, edge cases included.
enum class BuiltinInline : uint8_t {
  kNone,       // always called
  kAbs,        // |v|; the most negative value stays
  kBetween,    // v, lo, hi: -1 when lo <= v <= hi, else 0
  kLimit,      // v, lo, hi: lo when v < lo, else hi when v >= hi, else v
  kWrap,       // v, lo, hi: hi when lo >= hi, else v wrapped into lo..hi
  kDivide,     // a / b as brain division: x / 0 = 2147483647, x / -1 wraps
  kMultiply,   // low 32 bits of a * b
  kSum,        // a + b wrapping
  kSubtract,   // a - b wrapping
  kFactor512,  // low 32 bits of a * b, shifted right by 9; -1 gives 0
};

struct BuiltinRow {
  std::string_view name;  // lower case; unique within a table
  int8_t args;            // 0..5
  int8_t r;               // carried, never read
  int8_t f;               // carried, never read
  BuiltinHandler handler;
  BuiltinInline pure = BuiltinInline::kNone;  // set by the table that owns the handler
};

// The row text of a table row, "R|name|N|F|"; the end row is "END".
std::string builtin_row_text(const BuiltinRow& row);
inline constexpr std::string_view kBuiltinEndRowText = "END";

}  // namespace vexor
