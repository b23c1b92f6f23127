// Starting programs without a shell, and the file test, through compiled
// brains.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <cerrno>
#include <filesystem>

#include "builtins/data_rig.h"
#include "builtins/programs.h"
#include "builtins/subsystem_hooks.h"

namespace vexor::test {
namespace {

std::string lit(const std::string& text) { return "\"" + text + "\""; }

TEST(ProgramsTest, CommandLineWords) {
  struct Case {
    const char* line;
    std::vector<std::string> words;
  } cases[] = {
      {"touch a b", {"touch", "a", "b"}},
      {"  touch \t a  ", {"touch", "a"}},
      {"touch \"two words\" x", {"touch", "two words", "x"}},
      {"touch a\"b c\"d", {"touch", "ab cd"}},
      {"touch \"\"", {"touch", ""}},
      {"touch a;b $(rm -rf x)", {"touch", "a;b", "$(rm", "-rf", "x)"}},
      {"", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(command_words(c.line), c.words);
  }
}

// A brain cannot write `;` (it starts a comment) or `"` (it ends the literal)
// in its text, so the command line is put together with str_chr.
TEST(ProgramsTest, RunPassesAFileNameWithShellCharactersAsOneArgument) {
  LowerCaseFolder dir;
  const std::string name = "a;b$(touch pwned) `touch pwned2`";
  ElementRecord& e = run_data_brain(
      {"s", "t", "x"},
      {"s=str_create(300)", "t=str_create(1)", "str_copy(s,\"/usr/bin/touch \",0,-1)", "str_chr(t,34)", "str_add(s,t)",
       "str_add(s," + lit(dir.path() + "a") + ")", "str_chr(t,59)", "str_add(s,t)",
       "str_add(s,\"b$(touch pwned) `touch pwned2`\")", "str_chr(t,34)", "str_add(s,t)", "x=run(s)"});
  EXPECT_EQ(handle_text(local(e, 0)), "/usr/bin/touch \"" + dir.path() + name + "\"");
  // run waits for the program, so the file is there when it returns; no
  // shell ran, so nothing else was made here or in the current folder.
  EXPECT_EQ(dir.names(), std::vector<std::string>{name});
  EXPECT_FALSE(std::filesystem::exists("pwned"));
  EXPECT_FALSE(std::filesystem::exists("pwned2"));
}

TEST(ProgramsTest, RunOfAMissingProgramChangesNothing) {
  clear_boxes();
  run_data_brain({"x"}, {"x=run(\"/no/such/program here\")", "x=run(\"\")", "x=run_task(\"/no/such/program\")"});
  EXPECT_TRUE(engine().message_boxes.empty());
  EXPECT_EQ(engine().exit_code, -1);
}

TEST(ProgramsTest, RunTaskStartsWithoutWaitingAndStopTaskEndsIt) {
  run_data_brain({"x"}, {"x=run_task(" + lit("/bin/sleep 600") + ")"});
  pid_t pid = task_process();
  ASSERT_GT(pid, 0);
  EXPECT_EQ(::kill(pid, 0), 0);  // still running after run_task returned
  subsystem_hooks().stop_task();  // what the stop_task built-in calls
  EXPECT_EQ(task_process(), 0);
  // It ends from the signal: either it is still ours to collect, or the
  // engine has collected it already (which it does only once it ended).
  int status = 0;
  pid_t waited = ::waitpid(pid, &status, 0);
  if (waited == pid) {
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
  } else {
    EXPECT_EQ(errno, ECHILD);
  }
}

TEST(ProgramsTest, FileExists) {
  LowerCaseFolder dir;
  dir.write("there.txt", "x");
  dir.write("Mixed.TXT", "x");
  std::filesystem::create_directories(dir.file("folder"));
  struct Case {
    std::string text;
    int32_t expected;
  } cases[] = {
      {lit(dir.file("there.txt")), -1},
      {lit(dir.file("mixed.txt")), -1},  // letter case resolved loosely
      {lit(dir.file("missing.txt")), 0},
      {lit(dir.file("folder")), 0},
      {"\"\"", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    ElementRecord& e = run_data_brain({"x"}, {"x=file_exists(" + c.text + ")"});
    EXPECT_EQ(local(e, 0), c.expected);
  }
}

}  // namespace
}  // namespace vexor::test
