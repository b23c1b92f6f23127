/*
 * Test helpers: a temporary folder made by mkdtemp and removed with everything in it on
 * destruction, and several ways to run the engine binary as a child process. Every run goes
 * through spawn_vexor, which forks, moves into the folder, optionally sends stdout and stderr to
 * files, drops named environment variables and execs VEXOR_BINARY. Callers then block in
 * wait_vexor or poll in run_vexor_watched. Captured and watched runs read their output files back
 * and delete them, and each status is the child's exit code or -1 when a signal ended it.
 */
#include "support/temp_folder.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>
#include <vector>

extern char** environ;

namespace vexor::test {

TempFolder::TempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "vexor-test-XXXXXX").string();
  // mkdtemp rewrites the trailing XXXXXX in place, so it needs a writable, NUL-terminated copy of
  // the pattern.
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back(0);
  // The trailing slash lets file() and the run helpers join names by plain concatenation.
  path_ = std::string(::mkdtemp(buf.data())) + "/";
}

TempFolder::~TempFolder() {
  std::error_code ec;
  // The error_code overload keeps the destructor from throwing when removal fails.
  std::filesystem::remove_all(path_, ec);
}

void TempFolder::write(const std::string& name, const std::string& content) const {
  // Parent folders are made first, so names like "Sub/inner.bmp" can be written.
  std::filesystem::create_directories(std::filesystem::path(file(name)).parent_path());
  std::ofstream(file(name), std::ios::binary) << content;
}

std::string TempFolder::read(const std::string& name) const {
  std::ifstream in(file(name), std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

namespace {

struct SpawnOptions {
  std::string out, errors;           // files for stdout and stderr, when given
  std::vector<std::string> unset_env;
};

// Points descriptor `target` of the child at `path`; false when it cannot.
bool redirect(const std::string& path, int target) {
  // O_CLOEXEC closes the original descriptor at exec, leaving only the dup2 copy on `target`;
  // O_TRUNC drops output left by an earlier run.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  return fd >= 0 && ::dup2(fd, target) >= 0;
}

// Starts the engine in `folder` as `options` say.
pid_t spawn_vexor(const std::string& folder, const std::vector<std::string>& args, const SpawnOptions& options) {
  std::vector<std::string> words{VEXOR_BINARY};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // The argv pointers point into `words`, which is not touched again, so they stay valid through
  // exec.
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  pid_t pid = ::fork();
  if (pid == 0) {
    // The child reports setup failure as 126 and a failed exec as 127; _exit skips the exit
    // handlers and stdio flushing copied from the parent.
    if (::chdir(folder.c_str()) != 0) ::_exit(126);
    if (!options.out.empty() && !redirect(options.out, 1)) ::_exit(126);
    if (!options.errors.empty() && !redirect(options.errors, 2)) ::_exit(126);
    for (const std::string& name : options.unset_env) ::unsetenv(name.c_str());
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  return pid;
}

std::string read_and_remove(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  std::filesystem::remove(path);
  return text;
}

// The resident memory of a running process in megabytes; 0 once it is gone.
long resident_mb(pid_t pid) {
  std::ifstream statm("/proc/" + std::to_string(pid) + "/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  // With 4096-byte pages, 25600 resident pages give 25600 * 4 / 1024 = 100 MB; once the process is
  // gone the file does not open and resident stays 0.
  return resident * (::sysconf(_SC_PAGESIZE) / 1024) / 1024;
}

}  // namespace

int start_vexor(const std::string& folder, const std::vector<std::string>& args) {
  return spawn_vexor(folder, args, {});
}

int start_vexor_logged(const std::string& folder, const std::vector<std::string>& args, const std::string& out,
                       const std::string& err) {
  return spawn_vexor(folder, args, {folder + out, folder + err, {}});
}

CapturedRun run_vexor_captured(const std::string& folder, const std::vector<std::string>& args,
                               const std::vector<std::string>& unset_env) {
  const std::string out = folder + "captured-stdout.txt", err = folder + "captured-stderr.txt";
  CapturedRun run;
  // The child is waited for before its files are read, so their contents are complete.
  run.status = wait_vexor(spawn_vexor(folder, args, {out, err, unset_env}));
  run.out = read_and_remove(out);
  run.err = read_and_remove(err);
  return run;
}

int wait_vexor(int pid) {
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

WatchedRun run_vexor_watched(const std::string& folder, const std::vector<std::string>& args,
                             int kill_after_seconds, long kill_above_mb) {
  const std::string errors = folder + "watched-stderr.txt";
  // An empty `out` leaves stdout inherited from the test process.
  const pid_t pid = spawn_vexor(folder, args, {"", errors, {}});
  WatchedRun run;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kill_after_seconds);
  int status = 0;
  rusage usage{};
  for (;;) {
    // WNOHANG makes this a poll, and `usage` is filled in only when the child is reaped; a
    // negative result ends the loop on a failed wait.
    const pid_t done = ::wait4(pid, &status, WNOHANG, &usage);
    if (done == pid || done < 0) break;
    // The kill is sent once; the loop then keeps polling so status and usage come from the reaped
    // child.
    if (!run.killed && (std::chrono::steady_clock::now() > deadline || resident_mb(pid) > kill_above_mb)) {
      ::kill(pid, SIGKILL);
      run.killed = true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  // On Linux ru_maxrss is in kilobytes.
  run.peak_rss_mb = usage.ru_maxrss / 1024;
  run.errors = read_and_remove(errors);
  return run;
}

int run_vexor(const std::string& folder, const std::vector<std::string>& args) {
  return wait_vexor(start_vexor(folder, args));
}

std::vector<std::string> list_files(const std::string& folder) {
  std::vector<std::string> names;
  for (auto& entry : std::filesystem::recursive_directory_iterator(folder))
    if (entry.is_regular_file()) names.push_back(std::filesystem::relative(entry.path(), folder).string());
  std::sort(names.begin(), names.end());
  return names;
}

// GCC says it builds with AddressSanitizer by a macro, clang by a feature.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VEXOR_TEST_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define VEXOR_TEST_ASAN 1
#endif

bool address_sanitizer_build() {
#if defined(VEXOR_TEST_ASAN)
  return true;
#else
  return false;
#endif
}

long engine_memory_ceiling_mb(long plain_mb) {
  // For example, a plain ceiling of 300 becomes 1000 in an AddressSanitizer build.
  constexpr long kSanitizerAllowanceMb = 700;
  return address_sanitizer_build() ? plain_mb + kSanitizerAllowanceMb : plain_mb;
}

}  // namespace vexor::test
