/*
 * Collects one number per leading slash of the command line text into a fixed array.
 */
#include "core/command_line.h"

namespace vexor {

CommandLineNumbers parse_command_line(std::string_view text) {
  CommandLineNumbers out;
  size_t i = 0;
  auto blank = [&](size_t k) { return k < text.size() && (text[k] == ' ' || text[k] == '\t'); };
  while (i < text.size() && text[i] == '/') {
    ++i;
    size_t k = i;
    while (blank(k)) ++k;
    bool negative = false;
    if (k < text.size() && (text[k] == '-' || text[k] == '+')) negative = text[k++] == '-';
    uint32_t value = 0;  // wraps like a 32-bit conversion
    while (k < text.size() && text[k] >= '0' && text[k] <= '9') value = value * 10 + static_cast<uint32_t>(text[k++] - '0');
    // A number past the 256th is still parsed and skipped over, but it is not stored.
    if (out.count < kMaxCommandLineNumbers)
      out.values[out.count++] = static_cast<int32_t>(negative ? 0u - value : value);
    while (k < text.size() && !blank(k)) ++k;
    while (blank(k)) ++k;
    // The loop goes on only if a slash follows the blanks, so "/5 /-3 x" gives 5 and -3.
    i = k;
  }
  return out;
}

}  // namespace vexor
