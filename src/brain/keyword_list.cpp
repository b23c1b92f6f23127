/*
 * Holds the brain compiler's keyword tables: builtin rows with their stub addresses and a name
 * index, and the variable list with element first and each declaration after it. Name lookups give
 * rows and entries to the expression compiler, and the text listing closes each table with an
 * *end* row.
 */
#include "brain/keyword_list.h"

#include <algorithm>

#include "brain/brain_messages.h"

namespace vexor {

void keyword_list_set_builtins(KeywordList& list, std::span<const BuiltinRow> table,
                               std::span<const int32_t> stubs, const BrainWarning& warn) {
  // The count includes the closing *end* row; the warning is only given when a callback is set,
  // and the table is taken regardless.
  int rows_with_end = static_cast<int>(table.size()) + 1;
  if (rows_with_end > kKeywordBuiltinLimit && warn) warn(brain_text::kTooManyKeywords, rows_with_end);
  list.table = table;
  list.stubs = stubs;
  // Rows past kKeywordCapacity - 1 are neither indexed nor listed.
  list.builtin_rows = std::min(static_cast<int>(table.size()), kKeywordCapacity - 1);
  list.builtin_index.clear();
  list.builtin_index.reserve(static_cast<size_t>(list.builtin_rows));
  for (int i = 0; i < list.builtin_rows; ++i) list.builtin_index.emplace(table[i].name, i);
}

int keyword_list_set_variables(KeywordList& list, const std::vector<Declaration>& declarations) {
  list.variables.clear();
  // The search below stops at the first match, so element shadows any declaration of that name.
  list.variables.push_back({0, "element", 0});
  for (size_t n = 0; n < declarations.size(); ++n) {
    list.variables.push_back(
        {declarations[n].kind, declarations[n].name, declaration_byte_position(static_cast<int>(n))});
  }
  return static_cast<int>(list.variables.size());
}

int keyword_list_find_builtin(const KeywordList& list, std::string_view name) {
  auto found = list.builtin_index.find(name);
  return found == list.builtin_index.end() ? -1 : found->second;
}

const VariableEntry* keyword_list_find_variable(const KeywordList& list, std::string_view name) {
  for (const VariableEntry& v : list.variables) {
    if (v.name == name) return &v;
  }
  return nullptr;
}

std::vector<std::string> keyword_list_texts(const KeywordList& list) {
  std::vector<std::string> rows;
  for (int i = 0; i < list.builtin_rows; ++i) {
    // A row without a stub is listed with address 0.
    int32_t address = static_cast<size_t>(i) < list.stubs.size() ? list.stubs[i] : 0;
    rows.push_back(builtin_row_text(list.table[i]) + std::to_string(address));
  }
  rows.push_back("*end*");
  for (const VariableEntry& v : list.variables) {
    rows.push_back(std::to_string(v.kind) + '|' + v.name + '|' + std::to_string(v.byte_position));
  }
  rows.push_back("*end*");
  return rows;
}

}  // namespace vexor
