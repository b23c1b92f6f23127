// A fresh folder under the system's temporary folder, removed afterwards.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace vexor::test {

class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  // The folder with a trailing `/`.
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + name; }
  void write(const std::string& name, const std::string& content) const;
  std::string read(const std::string& name) const;

 private:
  std::string path_;
};

// Runs the engine binary in `folder` with `args`; its exit status.
int run_vexor(const std::string& folder, const std::vector<std::string>& args);
// Starts the engine binary in `folder` with `args` without waiting; its
// process id, for wait_vexor or for ending it as a crash would.
int start_vexor(const std::string& folder, const std::vector<std::string>& args);
// Waits for a started engine; its exit status, -1 when a signal ended it.
int wait_vexor(int pid);

// The names of every file below `folder`, relative, sorted.
std::vector<std::string> list_files(const std::string& folder);

}  // namespace vexor::test
