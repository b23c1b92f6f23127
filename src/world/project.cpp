#include "world/project.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "platform/fs/byte_order.h"
#include "platform/fs/fs.h"
#include "core/arena.h"
#include "core/message_box.h"
#include "core/engine_state.h"
#include "world/collision_pairs.h"
#include "world/line_fields.h"
#include "world/working_brains.h"
#include "world/world_texts.h"

namespace vexor {

namespace {

constexpr int kBrainField = 4;
constexpr int kParameterField = 35;
constexpr int kElementRefKind = 1;

// Settings integers inside the collision map file.
constexpr size_t kClipDistanceAt = 65036;
constexpr size_t kHoodTopAt = 65040;
constexpr size_t kHoodBottomAt = 65044;
constexpr size_t kHoodTypeAt = 65048;
constexpr size_t kZeroAt = 65052;
constexpr size_t kCameraFieldAt = 65056;

void put_le32(uint8_t* p, int32_t v) { store_le32(p, static_cast<uint32_t>(v)); }

// Field 35 with every element reference at or above `position` moved up by one.
std::string renumber_parameter_block(const std::string& block, int position) {
  std::vector<std::string> parts = split(block, '/');
  if (parts.size() < 4) return block;
  int count = parse_leading_int(parts[0]);
  for (int i = 0; i < count && 3 + 3 * static_cast<size_t>(i) < parts.size(); ++i) {
    size_t kind_at = 1 + 3 * static_cast<size_t>(i);
    if (parse_leading_int(parts[kind_at]) != kElementRefKind) continue;
    int index = parse_leading_int(parts[kind_at + 1]);
    if (index >= position) parts[kind_at + 1] = std::to_string(index + 1);
  }
  return join(parts, '/');
}

// Working brain files: in the brains folder, or beside the package in stand-alone mode.
std::string brain_folder() {
  const EngineState& s = engine();
  return s.stand_alone ? s.working_folder : s.working_folder + "brains/";
}

// A working copy left by an earlier load usually holds these bytes already;
// it is then left alone, which spares most of a large project's start.
// The bytes are kept for the brain build, unless the file may not hold them
// (a failed write) or a read of it would refuse them (too large).
void write_working_copy(const std::string& path, const void* data, size_t size) {
  bool in_place = fs::holds_bytes(path, data, size) || fs::write_atomic(path, data, size, fs::Sync::kScratch);
  if (in_place && size <= kBrainFileMaxBytes) hold_working_brain(path, static_cast<const char*>(data), size);
  else forget_working_brain(path);
}

// Gives each element of first..last its working brain file, taking `-`
// brains from the brain sections of the file just read.
void attach_brains(const std::vector<uint8_t>& file, int first, int last) {
  std::string bytes(file.begin(), file.end());  // the terminating zero is bytes.size()
  size_t scan = bytes.find("@0\r\n");
  if (scan == std::string::npos) scan = bytes.size();
  fs::make_directories(brain_folder());
  ProjectTable& t = project();
  for (int k = first; k <= last; ++k) {
    std::string working = next_brain_file_name();
    std::string& line = t.lines[k];
    if (line_field(line, kBrainField) == "-") {
      size_t begin = bytes.find("\r\n", scan);
      begin = begin == std::string::npos ? bytes.size() : begin + 2;
      // The section ends before the next `@` that starts a line.
      size_t end = begin >= 2 ? bytes.find("\r\n@", begin - 2) : std::string::npos;
      end = end == std::string::npos ? bytes.size() : end + 2;
      write_working_copy(working, bytes.data() + begin, end - begin);
      scan = end;
    } else {
      auto source = fs::read_bytes(line_field(line, kBrainField), kBrainFileMaxBytes);
      write_working_copy(working, source ? source->data() : nullptr, source ? source->size() : 0);
    }
    set_line_field(&line, kBrainField, working);
  }
}

// Replaces every `.brn` brain path by a working copy of that file.
void copy_source_brains() {
  ProjectTable& t = project();
  for (int i = 0; i <= t.last; ++i) {
    std::string brain = line_field(t.lines[i], kBrainField);
    if (brain.size() < 4 || strcasecmp(brain.c_str() + brain.size() - 4, ".brn") != 0) continue;
    std::string working = next_brain_file_name();
    auto source = fs::read_bytes(brain, kBrainFileMaxBytes);
    fs::make_directories(brain_folder());
    write_working_copy(working, source ? source->data() : nullptr, source ? source->size() : 0);
    set_line_field(&t.lines[i], kBrainField, working);
  }
}

}  // namespace

ProjectTable& project() {
  static ProjectTable table;
  return table;
}

std::string line_from_file(std::string_view file_line) {
  std::string line = fs::slashes_forward(file_line);
  // `./` stands for the working folder; the `./` inside `../` is left alone.
  std::string out;
  const std::string& folder = engine().working_folder;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '.' && i + 1 < line.size() && line[i + 1] == '/' && (i == 0 || line[i - 1] != '.')) {
      out += folder;
      ++i;
    } else {
      out += line[i];
    }
  }
  return out;
}

std::string line_to_file(std::string_view memory_line) {
  return replace_all(memory_line, engine().working_folder, "./");
}

std::string next_brain_file_name() {
  char hex[16];
  std::snprintf(hex, sizeof hex, "%x", ++project().brain_file_counter);
  return brain_folder() + hex + ".bra";
}

std::string default_camera_line() {
  return "Camera|" + engine().working_folder +
         "cameras/default_.03d|./sounds/null_.wav|-|0|0|0|0|0|0|0.000|0|0.000|0|0|0|0.000|0.000|0.000|0|0|0|"
         "0.000|0.000|0.000|0|0|0|0|0|1|0|1|0|1/1/2/1020|0|160/120/479/359/0/20&40/7|0/1|4096/2/50/0|14815378";
}

namespace {

// Inserts as element_insert does; lines keep..keep_last (the lines a reader
// has just placed, whose references already count in the new numbering) are
// not renumbered.
void insert_line(std::string_view line, int position, int keep_first, int keep_last) {
  ProjectTable& t = project();
  if (position < 0 || position >= kMaxProjectLines) return;
  for (int i = t.last; i >= 0; --i) {
    if (i >= keep_first && i <= keep_last) continue;
    std::string block = line_field(t.lines[i], kParameterField);
    if (!block.empty()) set_line_field(&t.lines[i], kParameterField, renumber_parameter_block(block, position));
  }
  int top = t.last < kMaxProjectLines - 1 ? t.last + 1 : kMaxProjectLines - 1;  // a full table drops its last line
  for (int i = top; i > position; --i) t.lines[i] = std::move(t.lines[i - 1]);
  t.lines[position] = std::string(line);
  t.last = top < position ? position : top;
  collision_map_insert(position);
  if (position <= t.range_last) ++t.range_last;
  if (position < t.range_first) ++t.range_first;
}

}  // namespace

void element_insert(std::string_view line, int position) { insert_line(line, position, 0, -1); }

std::vector<int32_t> parse_synced_globals(std::string_view text) {
  std::vector<int32_t> entries;
  if (text.empty()) return entries;
  for (const std::string& entry : split(text, ',')) {
    if (entry.find_first_not_of(' ') == std::string::npos) continue;
    int global = parse_leading_int(entry);
    int machine = 0;
    if (size_t open = entry.find('('); open != std::string::npos) machine = parse_leading_int(entry.substr(open + 1));
    entries.push_back(static_cast<int32_t>((static_cast<uint32_t>(machine) << 16) | (global & 0x7FF)));
  }
  return entries;
}

std::string format_synced_globals(const std::vector<int32_t>& entries) {
  std::string out;
  for (size_t i = 0; i < entries.size(); ++i) {
    if (i) out += ',';
    out += std::to_string(entries[i] & 0x7FF);
    if (int machine = static_cast<int>(static_cast<uint32_t>(entries[i]) >> 16)) out += "(" + std::to_string(machine) + ")";
  }
  return out;
}

namespace {

// Element lines from `at` on, up to the first brain section.
int count_element_lines(const std::vector<std::string>& lines, size_t at) {
  int held = 0;
  for (; at < lines.size() && lines[at] != "@0"; ++at)
    if (line_field_count(lines[at]) >= kElementLineFields) ++held;
  return held;
}

// The lines of a project or element file up to and including the first
// `@0` line: nothing after it is read as an element or hood line, and the
// brain sections that follow are taken from the bytes (attach_brains), so a
// project of long brains is not split into tens of thousands of lines.
std::vector<std::string> lines_before_brains(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    lines.emplace_back(text.substr(start, end - start));
    if (lines.back() == "@0") break;
    start = end + 2;
  }
  return lines;
}

// The index of the line after the header lines and the element count.
size_t first_element_line(const std::vector<std::string>& lines, std::string* header) {
  size_t at = 0;
  while (at < lines.size() && !lines[at].empty() && lines[at][0] == ';') *header = lines[at++].substr(1);
  return at + 1;  // the element count, rewritten on every save
}

}  // namespace

int file_element_count(std::string_view file_text) {
  std::vector<std::string> lines = lines_before_brains(file_text);
  std::string header;
  return count_element_lines(lines, first_element_line(lines, &header));
}

ElementsRead elements_read(std::string_view path, int position, bool project_load) {
  ProjectTable& t = project();
  ElementsRead result;
  auto file = fs::read_bytes(path, kProjectFileMaxBytes);
  if (!file) {
    result.status = fs::exists(path) ? ProjectRead::kUnreadable : ProjectRead::kMissing;
    return result;
  }
  std::vector<std::string> lines =
      lines_before_brains({reinterpret_cast<const char*>(file->data()), file->size()});
  size_t at = first_element_line(lines, &result.header_text);
  result.held = count_element_lines(lines, at);
  // A table that cannot take them all would drop some, and a save would then lose them.
  if (position < 0 || position > t.last + 1 || t.last + 1 + result.held > kMaxProjectLines) {
    result.status = ProjectRead::kTooManyElements;
    return result;
  }
  result.status = ProjectRead::kRead;
  int first = position;
  int next = position;
  for (; at < lines.size() && line_field_count(lines[at]) >= kElementLineFields; ++at, ++next)
    insert_line(line_from_file(lines[at]), next, first, next - 1);
  t.range_first = first;
  t.range_last = next > first ? next - 1 : first;
  if (project_load && at < lines.size()) {
    const std::string& hood = lines[at];
    t.hood_path = line_from_file(line_field(hood, 1));
    t.hood_repetitions = parse_leading_int(line_field(hood, 2));
    if (t.hood_repetitions == 0) t.hood_repetitions = 1;
    t.synced_globals = parse_synced_globals(line_field(hood, 3));
  }
  if (next > first) attach_brains(*file, first, next - 1);
  return result;
}

bool elements_write(std::string_view path, std::string_view header_text, int first, int last, bool project_save) {
  const ProjectTable& t = project();
  std::string out = ";" + std::string(header_text) + "\r\n";
  out += std::to_string(last >= first ? last - first + 1 : 0) + "\r\n";
  for (int i = first; i <= last; ++i) {
    std::string line = t.lines[i];
    set_line_field(&line, kBrainField, "-");
    out += line_to_file(line) + "\r\n";
  }
  if (project_save)
    out += line_to_file(t.hood_path) + "|" + std::to_string(t.hood_repetitions) + "|" +
           format_synced_globals(t.synced_globals) + "\r\n";
  for (int i = first; i <= last; ++i) {
    out += "@" + std::to_string(i - first) + "\r\n";
    std::string brain = line_field(t.lines[i], kBrainField);
    if (auto text = fs::read_text(brain, kBrainFileMaxBytes))
      for (const std::string& line : fs::split_crlf_lines(*text)) out += line + "\r\n";
  }
  return fs::write_atomic(path, out);
}

bool is_project_path(std::string_view path) {
  std::string p = fs::slashes_forward(path);
  std::string_view name(p);
  if (size_t slash = name.rfind('/'); slash != std::string_view::npos) name.remove_prefix(slash + 1);
  return name.size() > 4 && strcasecmp(std::string(name.substr(name.size() - 4)).c_str(), ".prj") == 0;
}

std::string collision_map_path(std::string_view project_path) {
  if (!is_project_path(project_path)) return {};
  std::string p = fs::slashes_forward(project_path);
  p.replace(p.size() - 3, 3, "col");
  return p;
}

bool collision_map_read(std::string_view path) {
  auto file = fs::read_bytes(path, kCollisionMapBytes);
  // A file of any other size is damaged; like a missing one, it changes nothing.
  if (!file || file->size() != kCollisionMapBytes) return false;
  uint8_t* map = arena().collision_map;
  std::memcpy(map, file->data(), kCollisionMapBytes);
  SceneSettings& s = project().scene;
  s.clip_distance = load_le_int32(map + kClipDistanceAt);
  s.hood_top_row = load_le_int32(map + kHoodTopAt);
  s.hood_bottom_row = load_le_int32(map + kHoodBottomAt);
  if (s.hood_bottom_row <= s.hood_top_row) s.hood_bottom_row = 479;
  s.hood_type = load_le_int32(map + kHoodTypeAt);
  s.camera_field = load_le_int32(map + kCameraFieldAt);
  return true;
}

bool collision_map_write(std::string_view path) {
  const ProjectTable& t = project();
  std::vector<uint8_t> out(arena().collision_map, arena().collision_map + kCollisionMapBytes);
  for (int i = t.last + 1; i < kMaxElements; ++i)
    for (int j = t.last + 1; j < kMaxElements; ++j) out[static_cast<size_t>(i) * kMaxElements + j] = 0;
  const SceneSettings& s = t.scene;
  put_le32(&out[kClipDistanceAt], s.clip_distance);
  put_le32(&out[kHoodTopAt], s.hood_top_row);
  put_le32(&out[kHoodBottomAt], s.hood_bottom_row);
  put_le32(&out[kHoodTypeAt], s.hood_type);
  put_le32(&out[kZeroAt], 0);
  put_le32(&out[kCameraFieldAt], s.camera_field);
  return fs::write_atomic(path, out.data(), out.size());
}

namespace {

void clear_table(ProjectTable& t) {
  for (auto& line : t.lines) line.clear();
  forget_working_brains();
  t.last = -1;
  t.range_first = t.range_last = 0;
}

void show(const std::string& text) { message_box(text, {world_text::kOkButton}); }

}  // namespace

ProjectRead project_load(std::string_view path) {
  ProjectTable& t = project();
  clear_table(t);
  if (!is_project_path(path)) {
    show(world_text::not_a_project_path(path));
    return ProjectRead::kNotAProjectPath;
  }
  ElementsRead read;
  if (fs::exists(path) && !fs::is_directory(path)) read = elements_read(path, 0, true);
  switch (read.status) {
    case ProjectRead::kRead:
      t.header_text = read.header_text;
      t.scene.fog_start = 10240;
      t.scene.fog_end = 15360;
      t.scene.fog_colour = 0xFF000000u;
      collision_map_read(collision_map_path(path));
      break;
    case ProjectRead::kMissing:
      std::memset(arena().collision_map, 0, kCollisionMapBytes);
      element_insert(default_camera_line(), 0);
      t.range_last = 0;
      // Its `-` brain has no section to come from: it gets an empty brain.
      attach_brains({}, 0, 0);
      break;
    case ProjectRead::kTooManyElements:
      show(world_text::too_many_elements(path, read.held, kMaxProjectLines));
      return read.status;
    default:
      show(world_text::project_unreadable(path));
      return read.status;
  }
  copy_source_brains();
  return read.status;
}

bool project_save(std::string_view path) {
  const ProjectTable& t = project();
  if (!is_project_path(path)) {
    show(world_text::not_a_project_path(path));
    return false;
  }
  // The file there may hold elements the table does not: never drop them.
  if (fs::exists(path) && !fs::is_directory(path)) {
    auto old = fs::read_text(path, kProjectFileMaxBytes);
    if (!old) {
      show(world_text::project_unreadable(path));
      return false;
    }
    if (int held = file_element_count(*old); t.last + 1 < held) {
      show(world_text::fewer_elements_than_file(path, held, t.last + 1));
      return false;
    }
  }
  bool ok = elements_write(path, t.header_text, 0, t.last, true);
  return collision_map_write(collision_map_path(path)) && ok;
}

}  // namespace vexor
