/*
 * Finds this program's own path and starts a new process from an argument list, passing on the
 * current environment.
 */
#include "shell/restart.h"

#include <spawn.h>
#include <unistd.h>

extern char** environ;

namespace vexor {

std::string own_executable() {
  char path[4096];
  const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  // readlink adds no terminator, so only n bytes are taken; an empty text means the link could not
  // be read.
  return n > 0 ? std::string(path, static_cast<size_t>(n)) : std::string();
}

pid_t start_instance(const std::vector<std::string>& argv) {
  // 0 stands for "not started": an empty list, an empty path or a failed spawn.
  if (argv.empty() || argv[0].empty()) return 0;
  // posix_spawn takes mutable, null-terminated char pointers, so the words are copied and a null
  // is added at the end.
  std::vector<std::string> words = argv;
  std::vector<char*> pointers;
  for (std::string& w : words) pointers.push_back(w.data());
  pointers.push_back(nullptr);
  pid_t pid = 0;
  // posix_spawn, not posix_spawnp: the path is used as it is, never searched.
  if (::posix_spawn(&pid, pointers[0], nullptr, nullptr, pointers.data(), environ) != 0) return 0;
  return pid;
}

}  // namespace vexor
