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

// A run whose standard output and error are kept, with the variables named
// in `unset_env` removed from its environment.
struct CapturedRun {
  int status = -1;  // exit status; -1 when a signal ended it
  std::string out, err;
};
CapturedRun run_vexor_captured(const std::string& folder, const std::vector<std::string>& args,
                               const std::vector<std::string>& unset_env = {});

// Starts the engine as start_vexor does, its standard output and error
// going to the files `out` and `err` in `folder`.
int start_vexor_logged(const std::string& folder, const std::vector<std::string>& args, const std::string& out,
                       const std::string& err);

// A run of the engine watched from outside, for inputs that could make it
// hang or grow: it is killed once it outlasts `kill_after_seconds` (a safety
// net that keeps a hang from blocking the suite, not a timing check) or
// holds more than `kill_above_mb` of memory.
struct WatchedRun {
  int status = -1;      // exit status; -1 when a signal ended it
  bool killed = false;  // by the watch
  long peak_rss_mb = 0;
  std::string errors;   // what it wrote to stderr
};
WatchedRun run_vexor_watched(const std::string& folder, const std::vector<std::string>& args,
                             int kill_after_seconds, long kill_above_mb);

// The most memory, in MiB, a test lets one engine run hold where a plain
// build is held to `plain_mb`: in a build with AddressSanitizer, its shadow
// memory and quarantine add about half a gigabyte to every run.
long engine_memory_ceiling_mb(long plain_mb);

// True in a build with AddressSanitizer.
bool address_sanitizer_build();

// The names of every file below `folder`, relative, sorted.
std::vector<std::string> list_files(const std::string& folder);

}  // namespace vexor::test
