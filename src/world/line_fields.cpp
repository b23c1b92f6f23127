/*
 * Splits, joins and edits `|`-separated project lines by field number, counted from 1.
 * set_line_field rebuilds the whole line through split and join, and parse_leading_int turns field
 * text into integers.
 */
#include "world/line_fields.h"

#include <cstdint>

namespace vexor {

// n separators give n + 1 parts, so empty text gives one empty part and "a||b" gives "a", "", "b".
std::vector<std::string> split(std::string_view text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    size_t at = text.find(separator, start);
    if (at == std::string_view::npos) {
      parts.emplace_back(text.substr(start));
      return parts;
    }
    parts.emplace_back(text.substr(start, at - start));
    start = at + 1;
  }
}

std::string join(const std::vector<std::string>& parts, char separator) {
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) out += separator;
    out += parts[i];
  }
  return out;
}

// Skips n - 1 bars, so n <= 1 gives field 1. For "x|y|z", n = 2 gives "y" and n = 4 gives empty.
std::string line_field(std::string_view line, int n) {
  size_t start = 0;
  for (int i = 1; i < n; ++i) {
    size_t bar = line.find('|', start);
    if (bar == std::string_view::npos) return {};
    start = bar + 1;
  }
  size_t end = line.find('|', start);
  return std::string(line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
}

// An empty line counts as one field.
int line_field_count(std::string_view line) {
  int count = 1;
  for (char c : line) count += c == '|';
  return count;
}

void set_line_field(std::string* line, int n, std::string_view value) {
  std::vector<std::string> fields = split(*line, '|');
  // Pads with empty fields when needed: "a|b" with n = 4 and "c" becomes "a|b||c".
  if (static_cast<int>(fields.size()) < n) fields.resize(n);
  fields[n - 1] = std::string(value);
  *line = join(fields, '|');
}

std::string replace_all(std::string_view text, std::string_view from, std::string_view to) {
  // An empty pattern would match at the same place forever, so the text is returned as it is.
  if (from.empty()) return std::string(text);
  std::string out;
  size_t start = 0;
  while (true) {
    size_t at = text.find(from, start);
    if (at == std::string_view::npos) break;
    out.append(text.substr(start, at - start));
    out.append(to);
    start = at + from.size();
  }
  out.append(text.substr(start));
  return out;
}

int parse_leading_int(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  uint32_t value = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') value = value * 10 + static_cast<uint32_t>(text[i++] - '0');
  // Digits are accumulated unsigned, so values past int range wrap instead of stopping. " -42x"
  // gives -42, and "+" alone gives 0.
  return static_cast<int>(negative ? 0u - value : value);
}

}  // namespace vexor
