// The engine's command line as a person types it: help and version, the
// checks `vexor run` makes before it writes runmode.ini, what `vexor init`
// lays out or why it cannot, a start with no display, and Ctrl-C or
// SIGTERM during a run.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

#include "e2e/project_fixture.h"
#include "support/temp_folder.h"

namespace vexor {
namespace {

using test::dump_int;

// An empty `part` is found at position 0, so table entries that leave a message empty pass this
// check whatever was printed.
bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Counts newline characters, so one message ending in a newline counts as 1, and text without a
// trailing newline counts one line fewer.
int line_count(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

// Every case runs in the same folder, which `init` never lays out; the check after the loop shows
// that no help or version call wrote runmode.ini.
TEST(CommandLine, HelpAndVersionPrintAndSucceed) {
  test::TempFolder dir;
  struct Case {
    std::vector<std::string> args;
    const char* printed;
  } cases[] = {
      {{"-h"}, "usage: vexor init DIR"},
      {{"--help"}, "usage: vexor init DIR"},
      {{"help"}, "usage: vexor init DIR"},
      {{"run", "game.prj", "--help"}, "usage: vexor init DIR"},
      {{"--version"}, "Vexor 5.1\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    const test::CapturedRun run = test::run_vexor_captured(dir.path(), c.args);
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(contains(run.out, c.printed)) << run.out;
    // Help and version must leave stderr empty, not only exit with 0.
    EXPECT_EQ(run.err, "");
  }
  EXPECT_FALSE(std::filesystem::exists(dir.file("runmode.ini"))) << "no job was written";
}

// A project that is there but holds nothing loadable: random bytes.
std::string random_bytes(size_t n) {
  // The fixed seed 33 makes noise.prj hold the same 3000 bytes on every run, so the "holds no
  // element that loads" case does not vary.
  std::mt19937 random(33);
  std::string bytes(n, '\0');
  // Keeps only the low 8 bits of each 32-bit draw, so every byte value from 0 to 255 can appear.
  for (char& b : bytes) b = static_cast<char>(random() & 0xFF);
  return bytes;
}

TEST(CommandLine, RunChecksTheProjectAndTheWorkingFolderBeforeWritingTheJob) {
  struct Case {
    const char* what;
    bool laid_out;
    std::vector<std::string> args;
    int status;
    const char* said;        // on stderr
    const char* run_report;  // on stdout, for runs that happen
  } cases[] = {
      {"a project file that is not there", true, {"run", "nothere.prj"}, 1, "nothere.prj: no such project file", ""},
      {"a folder named as the project", true, {"run", "projects"}, 1, "projects: not a project file", ""},
      {"a folder vexor init never laid out", false, {"run", "p.prj"}, 1, "run `vexor init ", ""},
      {"a project that loads no element", true, {"run", "noise.prj"}, 0, "noise.prj holds no element that loads",
       "ran 3 logic steps of 0 elements, ended by --steps 3"},
      // The front-end's own job keeps its old meaning: a missing project is
      // one default camera, and nothing is said about it.
      {"run mode 1 from the front-end", false, {"job", "--mode", "1", "--project", "nothere.prj"}, 0, "",
       "ran 3 logic steps of 1 elements, ended by --steps 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempFolder dir;
    // Cases with `laid_out` false skip `init`; the third case relies on this to get the hint to
    // run `vexor init`.
    if (c.laid_out) {
      ASSERT_EQ(test::run_vexor(dir.path(), {"init", "."}), 0);
    }
    // Both project files are written in every case, so the cases differ only in the arguments they
    // pass.
    test::write_project(dir, "p", {{"Camera", ""}});
    dir.write("noise.prj", random_bytes(3000));
    std::vector<std::string> args = c.args;
    // These are appended to every case, so a run that is accepted stops after three steps, as in
    // "ran 3 logic steps".
    args.insert(args.end(), {"--headless", "--steps", "3"});
    const test::CapturedRun run = test::run_vexor_captured(dir.path(), args);
    EXPECT_EQ(run.status, c.status);
    EXPECT_TRUE(contains(run.err, c.said)) << run.err;
    EXPECT_TRUE(contains(run.out, c.run_report)) << run.out;
    // A refused run must say exactly one line on stderr and leave no job file. An accepted run
    // that expects no message must not print a warning.
    if (c.status != 0) {
      EXPECT_EQ(line_count(run.err), 1) << run.err;
      EXPECT_FALSE(std::filesystem::exists(dir.file("runmode.ini"))) << "a refused run writes no job";
    } else if (*c.said == '\0') {
      EXPECT_FALSE(contains(run.err, "warning")) << run.err;
    }
  }
}

TEST(CommandLine, InitLaysOutTheBrowsersFoldersOrSaysWhyItCannot) {
  test::TempFolder dir;
  ASSERT_EQ(test::run_vexor(dir.path(), {"init", "game"}), 0);
  // `dir.file("game/")` ends in a slash, so appending the folder gives a path such as
  // game/projects/myprj.
  for (const char* folder : {"projects", "projects/myprj", "elements/myele", "3dshapes", "tracks", "brains", "temp"})
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("game/") + folder)) << folder;

  // A plain file named `taken` stands where the folder would go. The error must name it, carry the
  // system's "Not a directory" text, and fit on one line.
  dir.write("taken", "a file where the folder should go");
  const test::CapturedRun onto_file = test::run_vexor_captured(dir.path(), {"init", "taken"});
  EXPECT_EQ(onto_file.status, 1);
  EXPECT_TRUE(contains(onto_file.err, "cannot lay out taken as a working folder")) << onto_file.err;
  EXPECT_TRUE(contains(onto_file.err, "Not a directory")) << onto_file.err;
  EXPECT_EQ(line_count(onto_file.err), 1) << onto_file.err;
}

TEST(CommandLine, ARunThatNeedsADisplayWithoutOneSaysSoInOneLine) {
  test::TempFolder dir;
  ASSERT_EQ(test::run_vexor(dir.path(), {"init", "."}), 0);
  test::write_project(dir, "p", {{"Camera", ""}});
  // The third argument names the display variables that the test title says the run goes without.
  // The run asks for --window, so it must fail and point to --headless.
  const test::CapturedRun run = test::run_vexor_captured(
      dir.path(), {"run", "p.prj", "--window", "--steps", "3"},
      {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "XDG_RUNTIME_DIR"});
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(contains(run.err, "no display")) << run.err;
  EXPECT_TRUE(contains(run.err, "--headless")) << run.err;
  EXPECT_EQ(line_count(run.err), 1) << run.err;
}

TEST(CommandLine, AHeadlessRunWithoutALimitSaysOnceThatItRunsUntilTheGameEnds) {
  test::TempFolder dir;
  ASSERT_EQ(test::run_vexor(dir.path(), {"init", "."}), 0);
  // The brain counts its updates in `n` and calls exit(-2) when `n` reaches 20, so a run with no
  // limit still ends by itself and reports "ended by a brain".
  test::write_project(dir, "p", {{"Quitter", "var n\r\nn=n+1\r\nif n=20\r\nexit(-2)\r\nendif\r\n"}});
  const test::CapturedRun run = test::run_vexor_captured(dir.path(), {"run", "p.prj", "--headless"});
  EXPECT_EQ(run.status, 0);
  const std::string note = "headless with neither --steps nor --input";
  ASSERT_TRUE(contains(run.err, note)) << run.err;
  // Once the note has been found, equal first and last positions mean it appears exactly once.
  EXPECT_EQ(run.err.find(note), run.err.rfind(note)) << "said once";
  EXPECT_TRUE(contains(run.out, "ended by a brain")) << run.out;

  // Giving --steps removes the reason for the note, so it must not appear.
  const test::CapturedRun limited = test::run_vexor_captured(dir.path(), {"run", "p.prj", "--headless", "--steps", "2"});
  EXPECT_FALSE(contains(limited.err, note)) << limited.err;
}

// Waits until `file` in `dir` holds `text`; false after `seconds`.
bool wait_for_text(const test::TempFolder& dir, const std::string& file, const std::string& text, int seconds) {
  // steady_clock keeps the deadline fixed if the wall clock changes. Each 20 ms poll rereads the
  // whole file.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < deadline) {
    if (contains(dir.read(file), text)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// The expected statuses are 128 plus the signal number: 2 gives 130, 15 gives 143.
TEST(CommandLine, AStopSignalEndsARunLikeEscAndStillWritesItsFiles) {
  struct Case {
    int signal_number;
    int status;
    const char* ended_by;
  } cases[] = {
      {SIGINT, 130, "ended by SIGINT"},
      {SIGTERM, 143, "ended by SIGTERM"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ended_by);
    test::TempFolder dir;
    ASSERT_EQ(test::run_vexor(dir.path(), {"init", "."}), 0);
    test::write_project(dir, "p", {{"Camera", ""}});
    // No limit: only the signal ends it.
    const int pid = test::start_vexor_logged(
        dir.path(), {"run", "p.prj", "--headless", "--dump-state", "dump.json", "--screenshot", "last.png"}, "out.txt",
        "err.txt");
    // The test waits for the start note so that the signal arrives during the run, not during
    // start-up; it waits up to 60 s.
    const bool started = wait_for_text(dir, "err.txt", "running until the game ends itself", 60);
    ::kill(pid, c.signal_number);
    // The process is signalled and reaped before `started` is asserted, so a start that fails does
    // not leave a child running.
    EXPECT_EQ(test::wait_vexor(pid), c.status);
    ASSERT_TRUE(started) << dir.read("err.txt");
    EXPECT_TRUE(contains(dir.read("out.txt"), c.ended_by)) << dir.read("out.txt");
    const std::string dump = dir.read("dump.json");
    // The step count at the moment of the signal varies, so this only requires that the dump was
    // written and holds the field.
    EXPECT_GE(dump_int(dump, "logic_steps"), 0) << dump.substr(0, 200);
    EXPECT_TRUE(std::filesystem::is_regular_file(dir.file("last.png")));
    // wasok.dat holding "wasok\r\n" is the mark that the run ended the way Esc ends it.
    EXPECT_EQ(dir.read("temp/wasok.dat"), "wasok\r\n") << "the run ended as Esc ends it";
  }
}

}  // namespace
}  // namespace vexor
