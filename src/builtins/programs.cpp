#include "builtins/programs.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>

#include "brain/run_guard.h"
#include "builtins/builtin_args.h"
#include "builtins/subsystem_hooks.h"
#include "platform/fs/fs.h"
#include "core/engine_state.h"

extern char** environ;

namespace vexor {

namespace {

pid_t g_task = 0;                  // the process of run_task, 0 when none
std::vector<pid_t> g_unreaped;     // started and ended by us, not yet collected

// Collects whatever of our own children has ended, so none stays a zombie.
void reap_ended() {
  std::erase_if(g_unreaped, [](pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) != 0; });
}

// Starts the program a command line names; 0 when it cannot be started. The
// program name goes through the engine's path rules when it is a path.
pid_t start_program(int32_t command) {
  std::string line;
  if (!text_argument(command, &line) || !brain_charge_work(kWorkPerMediaOpen)) return 0;
  std::vector<std::string> words = command_words(line);
  if (words.empty()) return 0;
  if (words[0].find_first_of("/\\") != std::string::npos) words[0] = fs::resolve(words[0]);
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return 0;
  return pid;
}

void wait_for_end(pid_t pid) {
  while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
}

[[maybe_unused]] const bool kHookInstalled = [] {
  subsystem_hooks().stop_task = stop_program_task;
  return true;
}();

}  // namespace

std::vector<std::string> command_words(std::string_view line) {
  std::vector<std::string> words;
  std::string word;
  bool in_word = false, quoted = false;
  for (char c : line) {
    if (c == '"') {
      quoted = !quoted;
      in_word = true;
    } else if ((c == ' ' || c == '\t') && !quoted) {
      if (in_word) words.push_back(std::move(word));
      word.clear();
      in_word = false;
    } else {
      word += c;
      in_word = true;
    }
  }
  if (in_word) words.push_back(std::move(word));
  return words;
}

void stop_program_task() {
  reap_ended();
  if (g_task == 0) return;
  ::kill(g_task, SIGTERM);
  g_unreaped.push_back(g_task);
  g_task = 0;
  reap_ended();
}

pid_t task_process() { return g_task; }

VEXOR_BUILTIN(builtin_file_exists) {
  std::string name;
  if (!text_argument(a1, &name) || name.empty() || !brain_charge_work(kWorkPerFileOpen)) return 0;
  std::string path = fs::resolve(name);
  if (fs::is_directory(path)) return 0;
  return fs::opens_for_reading(path) ? -1 : 0;
}

VEXOR_BUILTIN(builtin_run) {
  reap_ended();
  pid_t pid = start_program(a1);
  if (pid == 0) return 0;
  pump_messages();
  wait_for_end(pid);
  pump_messages();
  return 0;
}

VEXOR_BUILTIN(builtin_run_task) {
  reap_ended();
  pid_t pid = start_program(a1);
  if (pid == 0) return 0;
  // A task started before this one is no longer the task; it is still
  // collected when it ends.
  if (g_task != 0) g_unreaped.push_back(g_task);
  g_task = pid;
  pump_messages();
  return 0;
}

}  // namespace vexor
