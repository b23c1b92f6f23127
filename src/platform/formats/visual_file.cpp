/*
 * Turns text into part records, taking lines up to the first empty one and reading each line's
 * leading integer as its frame. Frames are counted by runs, or a frame's records are gathered in
 * file order. Reading by path bounds the file size and gives nothing when the read fails.
 */
#include "platform/formats/visual_file.h"

#include <algorithm>
#include <cstdint>

#include "platform/fs/fs.h"

namespace vexor {

std::vector<std::string_view> visual_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const size_t lf = text.find('\n');
    std::string_view line = text.substr(0, lf);
    if (line.ends_with('\r')) line.remove_suffix(1);
    // An empty or CR-only line ends the records, even when more text follows.
    if (line.empty()) break;
    lines.push_back(line);
    if (lf == std::string_view::npos) break;
    text.remove_prefix(lf + 1);
  }
  return lines;
}

int visual_frame_number(std::string_view line) {
  size_t i = 0;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  bool negative = false;
  if (i < line.size() && (line[i] == '-' || line[i] == '+')) negative = line[i++] == '-';
  int64_t value = 0;
  for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i)
    value = std::min<int64_t>(value * 10 + (line[i] - '0'), INT32_MAX);
  return static_cast<int>(negative ? -value : value);
}

int visual_frame_count(std::string_view text) {
  int count = 0;
  int last = 0;
  for (std::string_view line : visual_lines(text)) {
    const int frame = visual_frame_number(line);
    if (frame <= 0 || frame == last) continue;
    ++count;
    last = frame;
  }
  return count;
}

std::optional<int> visual_file_frame_count(std::string_view path) {
  auto text = fs::read_text(path, kVisualFileMaxBytes);
  if (!text) return std::nullopt;
  return visual_frame_count(*text);
}

std::vector<std::string_view> visual_frame_parts(std::string_view text, int frame) {
  std::vector<std::string_view> parts;
  for (std::string_view line : visual_lines(text))
    if (visual_frame_number(line) == frame) parts.push_back(line);
  return parts;
}

}  // namespace vexor
