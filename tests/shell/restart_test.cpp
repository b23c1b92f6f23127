// Starting a new instance of the engine: the words go to the program as
// they are, with no shell between.
#include "shell/restart.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include "platform/fs/fs.h"
#include "support/temp_folder.h"

namespace vexor {
namespace {

int wait_for(pid_t pid) {
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Restart, TheEngineGetsItsWordsWithoutAShell) {
  test::TempFolder dir;
  // A shell would split this at the blank and run the command after `;`.
  const std::string folder = dir.path() + "a b;touch made_by_shell";
  const pid_t pid = start_instance({VEXOR_BINARY, "init", folder});
  ASSERT_NE(pid, 0);
  EXPECT_EQ(wait_for(pid), 0);
  EXPECT_TRUE(fs::exists(folder + "/cameras/default_.03d"));
  EXPECT_FALSE(fs::exists(dir.path() + "a"));
  EXPECT_FALSE(fs::exists("made_by_shell"));
}

TEST(Restart, NothingStartsWithoutAProgramPathAndNoSearchIsMade) {
  EXPECT_EQ(start_instance({}), 0);
  EXPECT_EQ(start_instance({""}), 0);
  // A bare name is a file in the current folder, not a program on the path.
  EXPECT_EQ(start_instance({"vexor-no-such-program", "x"}), 0);
  EXPECT_NE(own_executable().find("vexor"), std::string::npos);
}

}  // namespace
}  // namespace vexor
