// `runmode.ini`: the job the front-end asks for. Lines end with CR LF:
// project path, run mode, current element index; later lines are ignored.
#pragma once

#include <string>
#include <string_view>

namespace vexor {

struct RunModeFile {
  std::string project_path;
  int run_mode = 0;
  int element = -1;
};

inline constexpr const char* kRunModeFileName = "runmode.ini";

// Reads the file; a missing file is run mode 0 with element -1 and no project.
// Missing lines leave their defaults.
RunModeFile read_run_mode_file(std::string_view path);
bool write_run_mode_file(std::string_view path, const RunModeFile& job);

}  // namespace vexor
