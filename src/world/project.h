// The project in memory: the table of element lines, the hood line, the
// collision channel map settings, and the reader and writer of project (.prj),
// element (.ele) and collision map (.col) files.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vexor {

inline constexpr int kMaxProjectLines = 256;
inline constexpr int kElementLineFields = 36;  // a line without a 36th field ends the list

// Readers take no larger files. A brain is a short script whose code shares
// a 510 KB buffer with every other brain, so 1 MB of source is far beyond any
// brain that compiles; a project file is 256 lines and their brains.
inline constexpr size_t kBrainFileMaxBytes = size_t{1} << 20;
inline constexpr size_t kProjectFileMaxBytes = size_t{16} << 20;

// Settings stored in the collision map file beside the map.
struct SceneSettings {
  int32_t clip_distance = 30;  // world units
  int32_t hood_top_row = 0;
  int32_t hood_bottom_row = 479;
  int32_t hood_type = 0;
  int32_t camera_field = 100;
  // Fog defaults set by every project load.
  int32_t fog_start = 10240;
  int32_t fog_end = 15360;
  uint32_t fog_colour = 0xFF000000u;
};

struct ProjectTable {
  std::array<std::string, kMaxProjectLines> lines;
  int last = -1;  // index of the last line in use, -1 when empty
  int range_first = 0;
  int range_last = 0;
  std::string header_text;

  // Hood line.
  std::string hood_path;
  int32_t hood_repetitions = 1;
  // Synchronised globals: (machine << 16) | (global & 0x7FF).
  std::vector<int32_t> synced_globals;

  SceneSettings scene;
  int brain_file_counter = 0;  // working brain files are named by this counter, in hex
};

ProjectTable& project();

enum class ProjectRead {
  kRead,
  kMissing,           // no such file (a project load then makes the default camera)
  kNotAProjectPath,   // a project path that does not end in ".prj"
  kUnreadable,        // the file exists but could not be read
  kTooManyElements,   // more element lines than the table has room for
};

// A project file's name ends in ".prj" (any letter case) after at least one
// character; its collision map is the same path ending in ".col".
bool is_project_path(std::string_view path);

// Reads a project into the table. A missing file gives one default camera
// element and a cleared collision map. Any other failure shows a box, leaves
// the table empty and the collision map as it was, and writes nothing.
ProjectRead project_load(std::string_view path);
// Writes the table (0..last) and its collision map file. False when a file
// could not be written (the old files are then left as they were), and,
// with a box and nothing written, when the path is not a project path, or
// the file there cannot be read or holds more elements than the table (a
// tool that deletes elements will have to say how many it deleted).
bool project_save(std::string_view path);

// Element lines a project or element file holds: the lines with a 36th
// field before its first brain section, wherever a damaged line stands.
int file_element_count(std::string_view file_text);

struct ElementsRead {
  ProjectRead status = ProjectRead::kMissing;
  std::string header_text;
  int held = 0;  // element lines the file holds
};
// Reads the element lines of an element or project file and inserts them from
// `position`. For a project load the line that ends the list is the hood
// line. Nothing is inserted when the file cannot be read or its elements do
// not all fit in the table.
ElementsRead elements_read(std::string_view path, int position, bool project_load);
// Writes lines first..last of the table (and, for a project, the hood line).
bool elements_write(std::string_view path, std::string_view header_text, int first, int last, bool project_save);

// Stores `line` at `position`, moving later lines and collision map rows and
// columns up by one and renumbering element references of field 35.
void element_insert(std::string_view line, int position);

// Collision map file beside a project: its ".prj" becomes ".col"; empty for
// a path that is not a project path.
std::string collision_map_path(std::string_view project_path);
// A file of any size but the map's own changes nothing and gives false, as a
// missing one does.
bool collision_map_read(std::string_view path);
bool collision_map_write(std::string_view path);

// The line of a camera used when a project file is missing.
std::string default_camera_line();

// The next working brain file name (working folder + brains/ + hex counter + .bra).
std::string next_brain_file_name();

// Path conversions between files (`./`) and memory (absolute).
std::string line_from_file(std::string_view file_line);
std::string line_to_file(std::string_view memory_line);

// Parses the synchronised globals list of the hood line.
std::vector<int32_t> parse_synced_globals(std::string_view text);
std::string format_synced_globals(const std::vector<int32_t>& entries);

}  // namespace vexor
