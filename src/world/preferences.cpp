/*
 * Holds the tool's preferences in one Preferences built on the first call to preferences(): the
 * engine lines start as "0", except the text lines, which start empty. preferences_read fills them
 * from vexor.ini and curpaths.ini, or from defaults when a file cannot be read. preferences_write
 * stores every line back with CRLF endings.
 */
#include "world/preferences.h"

#include <algorithm>
#include <iterator>

#include "platform/fs/fs.h"
#include "core/engine_state.h"
#include "world/line_fields.h"

namespace vexor {

namespace {

constexpr int kTextLines[] = {18, 19};  // vexor.ini lines holding text, not integers

// Defaults of the remembered paths, below the working folder; line 14 is
// empty and line 17 a name without a folder.
constexpr const char* kPathDefaults[kRememberedPathLines] = {
    "3dshapes/default_.a3d", "bckgrnds/default_.g3d", "brains/default_.brn",   "sprites/default_.pcx",
    "3dsfiles/default_.3ds", "elements/myele/default_.ele", "sprites/default_.pcx", "frames/default_.pcx",
    "images/default_.bmp",   "projects/myprj/default.prj", "visuals/default_.v3d", "sounds/default_.wav",
    "sprites/default_.pcx",  "",                      "counters/default_.pcx", "grndmaps/default_.pcx",
    "Vexor 5.1",             "images/jeep002_.pcx",   "images/jeep004_.pcx",   "images/jeep005_.pcx",
    "images/jeep006_.pcx",   "images/jeep001_.pcx",   "images/jeep003_.pcx",
};
// These line numbers count from 1.
constexpr int kEmptyPathLine = 14;
constexpr const char* kTrackPathDefault = "tracks/default_.i3d";
constexpr int kNamePathLine = 17;

// Both paths are rebuilt from the engine's folders on each call, so a changed folder takes effect
// at the next read or write.
std::string engine_file() { return engine().data_folder + "vexor.ini"; }
std::string paths_file() { return engine().working_folder + "data/curpaths.ini"; }

bool is_text_line(int line) {
  for (int t : kTextLines)
    if (t == line) return true;
  return false;
}

Preferences make_start_values() {
  Preferences p;
  for (int line = 1; line <= kEnginePreferenceLines; ++line) p.engine[line - 1] = is_text_line(line) ? "" : "0";
  return p;
}

}  // namespace

std::vector<std::string> default_path_folders() {
  std::vector<std::string> folders;
  std::vector<const char*> paths(std::begin(kPathDefaults), std::end(kPathDefaults));
  paths.push_back(kTrackPathDefault);
  for (const char* path : paths) {
    const std::string_view p(path);
    const size_t slash = p.rfind('/');
    if (slash == std::string_view::npos) continue;
    std::string folder(p.substr(0, slash));
    if (std::find(folders.begin(), folders.end(), folder) == folders.end()) folders.push_back(folder);
  }
  return folders;
}

Preferences& preferences() {
  // Built on the first call, then shared by every caller.
  static Preferences p = make_start_values();
  return p;
}

// Text that does not start with a number reads as 0.
int Preferences::engine_int(int line) const { return parse_leading_int(engine[line - 1]); }
void Preferences::set_engine_int(int line, int value) { engine[line - 1] = std::to_string(value); }

void preferences_read() {
  Preferences& p = preferences();
  if (auto text = fs::read_text(engine_file(), kPreferencesFileMaxBytes)) {
    std::vector<std::string> lines = fs::split_crlf_lines(*text);
    // Lines past the array are ignored, and a shorter file leaves the remaining entries as they
    // were.
    for (size_t i = 0; i < lines.size() && i < p.engine.size(); ++i) p.engine[i] = lines[i];
  } else {
    // Without the file, only the first three lines are set; the rest keep their current values.
    p.engine[0] = "0";    // track-recording view mode
    p.engine[1] = "512";  // track-recording camera field
    p.engine[2] = "0";
  }
  const std::string& folder = engine().working_folder;
  if (auto text = fs::read_text(paths_file(), kPreferencesFileMaxBytes)) {
    std::vector<std::string> lines = fs::split_crlf_lines(*text);
    for (size_t i = 0; i < lines.size() && i < p.paths.size(); ++i) p.paths[i] = fs::slashes_forward(lines[i]);
  } else {
    for (int line = 1; line <= kRememberedPathLines; ++line) {
      const char* def = kPathDefaults[line - 1];
      p.paths[line - 1] = line == kEmptyPathLine ? "" : line == kNamePathLine ? def : folder + def;
    }
  }
  // Set on every read, whether or not the paths file existed.
  p.last_track_path = folder + kTrackPathDefault;
}

bool preferences_write() {
  const Preferences& p = preferences();
  std::string engine_lines, paths;
  // Every entry, empty ones included, gets its own CRLF, so line numbers survive a write and read.
  for (const std::string& line : p.engine) engine_lines += line + "\r\n";
  for (const std::string& line : p.paths) paths += line + "\r\n";
  fs::make_directories(engine().data_folder);
  fs::make_directories(engine().working_folder + "data");
  // Both files are written even when the first write fails; the result is true only if both
  // succeed.
  bool ok = fs::write_atomic(engine_file(), engine_lines);
  return fs::write_atomic(paths_file(), paths) && ok;
}

}  // namespace vexor
