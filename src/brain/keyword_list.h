// The keyword list the compiler looks names up in: the built-in rows of the
// table in use, then the variables of the brain being compiled.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "brain/brain_source.h"
#include "brain/builtin_table.h"

namespace vexor {

inline constexpr int kKeywordCapacity = 800;      // rows the list can hold
inline constexpr int kKeywordBuiltinLimit = 672;  // built-in rows + end row before the warning
inline constexpr int kVariableRowLimit = kMaxDeclarations + 1;  // with the `element` row

// Shows a text with a number in the diagnostic value box; compilation goes on.
using BrainWarning = std::function<void(std::string_view text, int64_t value)>;

struct VariableEntry {
  int32_t kind = 0;
  std::string name;
  int32_t byte_position = 0;
};

struct KeywordList {
  std::span<const BuiltinRow> table;
  std::span<const int32_t> stubs;  // arena address of each row's calling stub
  int builtin_rows = 0;            // rows stored (the end row follows)
  // Name -> first stored row with it, built with the rows: a brain looks a
  // name up at every call it makes.
  std::unordered_map<std::string_view, int> builtin_index;
  std::vector<VariableEntry> variables;  // "element" first
};

// Takes the built-in rows of `table`. More than 672 rows with the end row
// gives the "Too many keywords!" warning with the row count; rows past the
// list's capacity are not stored.
void keyword_list_set_builtins(KeywordList& list, std::span<const BuiltinRow> table,
                               std::span<const int32_t> stubs, const BrainWarning& warn);

// Replaces the variable rows with "element" and the declarations, in order.
// Returns the number of rows written, the `element` row included.
int keyword_list_set_variables(KeywordList& list, const std::vector<Declaration>& declarations);

// First built-in row with this exact name, or -1.
int keyword_list_find_builtin(const KeywordList& list, std::string_view name);
// First variable row with this exact name, or null.
const VariableEntry* keyword_list_find_variable(const KeywordList& list, std::string_view name);

// The list as text rows: "R|name|N|F|address" per built-in, "*end*", the
// variable rows "kind|name|position", "*end*".
std::vector<std::string> keyword_list_texts(const KeywordList& list);

}  // namespace vexor
