// Helpers of the data built-in tests: brains compiled with the engine's own
// table and run on a fresh element, string texts read back, and a scratch
// folder whose path is all lower case (brain text is lower-cased, so a path
// written in a brain must be lower case to name the folder exactly).
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "brain/brain_rig.h"
#include "builtins/handle_table.h"
#include "core/engine_state.h"

namespace vexor::test {

// Compiles `lines` (after `var` lines of `vars`) with the engine's table,
// runs the brain once on a fresh element and returns it. Handles start from
// an empty table, as at the start of a run.
inline ElementRecord& run_data_brain(const std::vector<std::string>& vars, const std::vector<std::string>& body) {
  handle_table_clear();
  std::vector<std::string> lines;
  for (const std::string& v : vars) lines.push_back("var " + v);
  lines.insert(lines.end(), body.begin(), body.end());
  BrainRig rig(engine_builtin_table());
  EXPECT_TRUE(rig.compile(lines)) << rig.error();
  ElementRecord& e = fresh_element();
  rig.run(e);
  return e;
}

// The text a string handle holds now ("<none>" for an empty slot).
inline std::string handle_text(int32_t handle) {
  const HandleBlock* b = handle_table().block(handle);
  return b ? std::string(block_text(*b)) : "<none>";
}

// Run-time error boxes and the exit code are cleared before a case.
inline void clear_boxes() {
  engine().message_boxes.clear();
  engine().exit_code = -1;
}

class LowerCaseFolder {
 public:
  LowerCaseFolder() {
    static int serial = 0;
    path_ = "/tmp/vexor-data-" + std::to_string(::getpid()) + "-" + std::to_string(serial++) + "/";
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~LowerCaseFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  LowerCaseFolder(const LowerCaseFolder&) = delete;
  LowerCaseFolder& operator=(const LowerCaseFolder&) = delete;

  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + name; }
  void write(const std::string& name, const std::string& bytes) const {
    std::ofstream(file(name), std::ios::binary) << bytes;
  }
  std::string read(const std::string& name) const {
    std::ifstream in(file(name), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Names of the files in the folder, sorted.
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& entry : std::filesystem::directory_iterator(path_)) out.push_back(entry.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }

 private:
  std::string path_;
};

}  // namespace vexor::test
