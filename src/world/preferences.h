// Tool preferences kept between starts: `vexor.ini` in the data folder and
// `data/curpaths.ini` with the paths last chosen in the file browsers. Lines
// the engine does not use are kept and written back unchanged.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace vexor {

inline constexpr int kEnginePreferenceLines = 20;
inline constexpr int kRememberedPathLines = 23;
// Both files are a few dozen short lines; larger ones are not read.
inline constexpr size_t kPreferencesFileMaxBytes = size_t{1} << 20;

struct Preferences {
  // vexor.ini, line n at index n - 1.
  std::array<std::string, kEnginePreferenceLines> engine;
  // data/curpaths.ini, line n at index n - 1.
  std::array<std::string, kRememberedPathLines> paths;
  // Not stored: reset whenever the paths file is read.
  std::string last_track_path;

  int engine_int(int line) const;  // line from 1
  void set_engine_int(int line, int value);
};

Preferences& preferences();

// Reads both files; missing files give their defaults.
void preferences_read();
// Writes vexor.ini, then data/curpaths.ini.
bool preferences_write();

// The folders the remembered paths and the track path start in before any
// was chosen ("projects/myprj", "elements/myele", "tracks", ...), below the
// working folder, each once: a new working folder has them, so every
// browser opens on one.
std::vector<std::string> default_path_folders();

}  // namespace vexor
