// Fields of a project line: `|` between fields, `/` between sub-fields.
// Fields are numbered from 1; a missing field reads as empty.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vexor {

std::vector<std::string> split(std::string_view text, char separator);
std::string join(const std::vector<std::string>& parts, char separator);

// Field n (from 1) of a line, empty when the line has fewer fields.
std::string line_field(std::string_view line, int n);
// Number of `|`-separated fields.
int line_field_count(std::string_view line);
// Replaces field n, appending empty fields when the line is shorter.
void set_line_field(std::string* line, int n, std::string_view value);

// Every occurrence of `from` replaced by `to`.
std::string replace_all(std::string_view text, std::string_view from, std::string_view to);

// Leading decimal integer of a text (blanks and a sign allowed), 0 when none.
int parse_leading_int(std::string_view text);

}  // namespace vexor
