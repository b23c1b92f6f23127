/*
 * Walks a source tree and reports #include lines that break the floor order. Each top-level folder
 * has a level in kFloors, and an include may name its own floor or a lower one; on a floor marked
 * rooms_apart, different folders may not include one another. check_floors gathers .h, .cpp and
 * .def files, sorts them so reports come in path order, skips files at the root and matches every
 * line against a quoted-include pattern. Angle-bracket includes and quoted includes without a
 * slash are not checked. describe turns one violation into a file:line message.
 */
#include "structure/floor_check.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string_view>

namespace vexor::test {

namespace {

namespace fs = std::filesystem;

struct Floor {
  std::string_view folder;
  int level;
  bool rooms_apart;  // folders of this floor may not include one another
};

// Levels repeat: builtins, present and ui share 5, and tools, package and net share 7; only the
// rooms_apart flag of the including folder decides whether a sideways include is reported.
constexpr Floor kFloors[] = {
    {"platform", 0, false}, {"core", 1, false},     {"fixed", 2, false},   {"world", 3, false},
    {"brain", 4, false},    {"builtins", 5, false}, {"present", 5, false}, {"ui", 5, false},
    {"sim", 6, false},      {"tools", 7, true},     {"package", 7, true},  {"net", 7, true},
    {"shell", 8, false},
};

// Linear search by exact folder name; nullptr means the folder is on no floor.
const Floor* floor_of(std::string_view folder) {
  for (const Floor& f : kFloors)
    if (f.folder == folder) return &f;
  return nullptr;
}

// Text up to the first '/', or the whole path when it has none.
std::string first_component(const std::string& path) { return path.substr(0, path.find('/')); }

}  // namespace

std::vector<IncludeViolation> check_floors(const std::string& source_root) {
  std::vector<IncludeViolation> out;
  // Allows spaces before and after '#', e.g. '  #  include "ui/pcx.h"', and captures the quoted
  // path.
  const std::regex include_line(R"re(^\s*#\s*include\s*"([^"]+)")re");
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(source_root)) {
    const std::string ext = entry.path().extension().string();
    if (entry.is_regular_file() && (ext == ".h" || ext == ".cpp" || ext == ".def")) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  for (const fs::path& path : files) {
    // generic_string gives '/' separators on every platform, which the slash checks and
    // first_component rely on.
    const std::string rel = fs::relative(path, source_root).generic_string();
    if (rel.find('/') == std::string::npos) continue;  // the root holds no code of a floor
    const Floor* from = floor_of(first_component(rel));
    if (!from) {
      out.push_back({rel, 0, "", "its folder is on no floor"});
      continue;
    }
    std::ifstream in(path);
    std::string text;
    for (int line = 1; std::getline(in, text); ++line) {
      std::smatch m;
      if (!std::regex_search(text, m, include_line)) continue;
      const std::string included = m[1];
      if (included.find('/') == std::string::npos) continue;  // a neighbour in the same folder
      const std::string folder = first_component(included);
      const Floor* to = floor_of(folder);
      if (!to) {
        out.push_back({rel, line, included, "it names a folder that is on no floor"});
      } else if (to->level > from->level) {
        out.push_back({rel, line, included, "it points upward, from " + std::string(from->folder) + " to " + folder});
      } else if (to->level == from->level && to != from && from->rooms_apart) {
        out.push_back({rel, line, included, "it joins two rooms of one floor, " + std::string(from->folder) + " and " + folder});
      }
    }
  }
  return out;
}

std::string describe(const IncludeViolation& v) {
  return v.file + ":" + std::to_string(v.line) + ": #include \"" + v.included + "\": " + v.reason;
}

}  // namespace vexor::test
