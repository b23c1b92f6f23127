/*
 * Prepares one engine per fuzz process and gives targets helpers to write inputs, screen paths and
 * check properties. init_engine reserves the arena and makes a unique folder under /dev/shm,
 * TMPDIR or /tmp. It copies the kit there and points the engine state at it. g_folder is the
 * shared state: it is set only once the folder exists, and it is used by work_folder, write_input
 * and the exit-time cleanup. So init_engine must run before any input is written. Set-up failures
 * exit with status 1, which runs the cleanup; property failures abort, which leaves the folder
 * behind.
 */
#include "fuzz_support.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "fixed/lookup_tables.h"
#include "platform/fs/fs.h"
#include "platform/window/null_window.h"
#include "core/arena.h"
#include "core/engine_state.h"

namespace vexor::fuzz {

namespace {

std::string g_folder;

[[noreturn]] void fail(const std::string& why) {
  std::fprintf(stderr, "fuzz set-up: %s\n", why.c_str());
  std::exit(1);
}

void remove_work_folder() {
  std::error_code ignored;
  if (!g_folder.empty()) std::filesystem::remove_all(g_folder, ignored);
}

std::string temporary_base() {
  if (fs::is_directory("/dev/shm")) return "/dev/shm";
  const char* tmp = std::getenv("TMPDIR");
  return tmp && *tmp ? tmp : "/tmp";
}

}  // namespace

void init_engine() {
  // A second call returns here, because g_folder is set only after mkdtemp succeeds.
  if (!g_folder.empty()) return;
  std::string error;
  if (!arena_reserve(&error)) fail(error);

  // mkdtemp rewrites the six X's in place, so it needs the writable buffer from data().
  std::string folder = temporary_base() + "/vexor-fuzz-XXXXXX";
  if (!::mkdtemp(folder.data())) fail("cannot create a working folder in " + temporary_base());
  g_folder = folder + "/";
  // Registered once the folder exists, so a later fail(), which calls std::exit, still removes it.
  std::atexit(remove_work_folder);
  if (!fs::copy_tree(VEXOR_KIT_DIR, g_folder)) fail("cannot copy the data kit from " VEXOR_KIT_DIR);
  for (const char* sub : {"brains", "temp", "data"}) fs::make_directories(g_folder + sub);

  EngineState& s = engine();
  s.working_folder = g_folder;
  s.data_folder = g_folder + "data/";
  s.temp_file = g_folder + "temp.tmp";
  s.harness.headless = true;
  s.clock = std::make_unique<Clock>(true);
  s.window = platform::create_null_window({});
  if (!load_lookup_tables(s.data_folder)) fail("cannot load the lookup tables of the kit");
}

const std::string& work_folder() { return g_folder; }

std::string write_input(std::string_view name, const uint8_t* data, size_t size) {
  std::string path = g_folder + std::string(name);
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) fail("cannot write " + path);
  // write may take fewer bytes than asked, hence the loop; a zero size writes nothing and leaves
  // an empty, truncated file.
  for (size_t done = 0; done < size;) {
    ssize_t n = ::write(fd, data + done, size - done);
    // A return of 0 is treated as failure so the loop cannot spin forever.
    if (n <= 0) fail("cannot write " + path);
    done += static_cast<size_t>(n);
  }
  ::close(fd);
  return path;
}

bool names_outside_work(std::string_view text) {
  // Any "..", even inside a name such as "a..b", counts as outside.
  if (text.find("..") != std::string_view::npos) return true;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c != '/' && c != '\\' && c != '~') continue;
    // A separator that starts a field or a line starts an absolute path.
    char before = i == 0 ? '|' : text[i - 1];
    // For example, in "x|/etc" the '/' follows '|' and the text is refused, while in "a/b" the '/'
    // follows 'a' and scanning goes on. A '~' anywhere is refused.
    if (before == '|' || before == '\n' || before == '\r' || before == '/' || before == '\\' || before == '"' ||
        before == ' ' || before == '\t' || before == '\0' || c == '~')
      return true;
  }
  return false;
}

void check(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "fuzz property failed: %s\n", what);
  std::abort();
}

}  // namespace vexor::fuzz

// Sanitizer settings every target starts with, whoever runs it: stop at the
// first report, with its stack, and leave out the known faults.
extern "C" const char* __ubsan_default_options() {
  // The string is a literal joined at compile time, so the returned pointer stays valid for the
  // runtime to read.
  return "halt_on_error=1:print_stacktrace=1:suppressions=" VEXOR_FUZZ_DIR "/known_faults.supp";
}
