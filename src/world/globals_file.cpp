/*
 * Moves a span of the arena's globals to and from CR LF text files, one signed decimal per line,
 * sorts spans, and keeps one process-wide range record.
 */
#include "world/globals_file.h"

#include <algorithm>

#include "platform/fs/fs.h"
#include "core/arena.h"

namespace vexor {

GlobalsRange& globals_range() {
  static GlobalsRange range;
  return range;
}

GlobalsRange globals_range_set(int32_t first, int32_t last) {
  GlobalsRange& range = globals_range();
  // Masking wraps any index into the array; for example, with 2048 globals, 2050 becomes 2 and -1
  // becomes 2047.
  range.first = first & (kGlobalCount - 1);
  range.last = last & (kGlobalCount - 1);
  return range;
}

int32_t globals_line_value(std::string_view line) {
  size_t i = 0;
  while (i < line.size() && line[i] == ' ') ++i;
  bool negative = i < line.size() && line[i] == '-';
  if (negative) ++i;
  uint32_t value = 0;
  while (i < line.size() && line[i] >= '0' && line[i] <= '9') value = value * 10 + static_cast<uint32_t>(line[i++] - '0');
  // Digits accumulate unsigned, so long input wraps instead of overflowing; 0u - value then
  // negates, so "-5" gives 5 and then -5.
  return static_cast<int32_t>(negative ? 0u - value : value);
}

bool globals_file_read(std::string_view path, int32_t first, int32_t last) {
  auto text = fs::read_text(path, kGlobalsFileMaxBytes);
  if (!text) return false;
  std::vector<std::string> lines = fs::split_crlf_lines(*text);
  size_t next = 0;
  // next advances for skipped indices too, so file line n always goes to global first + n.
  for (int32_t g = first; g <= last; ++g, ++next) {
    if (g < 0 || g >= kGlobalCount) continue;
    arena().globals[g] = next < lines.size() ? globals_line_value(lines[next]) : 0;
  }
  return true;
}

bool globals_file_write(std::string_view path, int32_t first, int32_t last) {
  std::string out;
  for (int32_t g = first; g <= last; ++g)
    if (g >= 0 && g < kGlobalCount) out += std::to_string(arena().globals[g]) + "\r\n";
  return fs::write_atomic(path, out);
}

void globals_sort(int32_t first, int32_t last) {
  if (first < 0 || first > last || last >= kGlobalCount) return;
  int32_t* g = arena().globals;
  std::sort(g + first, g + last + 1);
}

}  // namespace vexor
