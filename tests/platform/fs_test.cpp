#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "platform/fs/fs.h"
#include "support/temp_folder.h"

namespace vexor {
namespace {

TEST(Fs, ResolvesBackslashesAndLetterCaseComponentByComponent) {
  test::TempFolder dir;
  dir.write("Sounds/Engine/Loud.WAV", "x");
  struct Case {
    std::string asked, found;
  } cases[] = {
      {dir.path() + "Sounds/Engine/Loud.WAV", dir.path() + "Sounds/Engine/Loud.WAV"},
      {dir.path() + "sounds\\engine\\loud.wav", dir.path() + "Sounds/Engine/Loud.WAV"},
      {dir.path() + "SOUNDS/engine/LOUD.wav", dir.path() + "Sounds/Engine/Loud.WAV"},
      {dir.path() + "sounds/missing/loud.wav", dir.path() + "Sounds/missing/loud.wav"},
      {dir.path() + "SOUNDS/engine/new.wav", dir.path() + "Sounds/Engine/new.wav"},
  };
  for (const Case& c : cases) EXPECT_EQ(fs::resolve(c.asked), c.found);
  EXPECT_EQ(fs::read_text(dir.path() + "sounds\\ENGINE\\loud.wav").value_or("?"), "x");
  // A new file goes into the folder that exists, whatever case it was named in.
  ASSERT_TRUE(fs::write_atomic(dir.path() + "sounds/engine/new.wav", "y"));
  EXPECT_EQ(dir.read("Sounds/Engine/new.wav"), "y");
}

TEST(Fs, AtomicWriteReplacesWholeFilesAndLeavesTheOldOneOnFailure) {
  test::TempFolder dir;
  ASSERT_TRUE(fs::write_atomic(dir.file("a.txt"), "first"));
  ASSERT_TRUE(fs::write_atomic(dir.file("a.txt"), "second"));
  EXPECT_EQ(dir.read("a.txt"), "second");
  EXPECT_EQ(test::list_files(dir.path()), std::vector<std::string>{"a.txt"});
  // A folder that cannot be written: the write fails and changes nothing.
  dir.write("locked/b.txt", "kept");
  ::chmod(dir.file("locked").c_str(), 0555);
  if (::geteuid() != 0) {  // root writes anyway
    EXPECT_FALSE(fs::write_atomic(dir.file("locked/b.txt"), "lost"));
    EXPECT_EQ(dir.read("locked/b.txt"), "kept");
  }
  ::chmod(dir.file("locked").c_str(), 0755);
  EXPECT_FALSE(fs::write_atomic(dir.file("no/such/folder/c.txt"), "x"));
}

TEST(Fs, SavesNeverFollowALinkAtTheTemporaryOrTheTarget) {
  test::TempFolder dir;
  dir.write("victim.txt", "precious");
  // The temporary name saves used to take, and a link at the target itself.
  const std::string planted = dir.file("a.txt") + ".tmp-" + std::to_string(::getpid());
  ASSERT_EQ(::symlink(dir.file("victim.txt").c_str(), planted.c_str()), 0);
  ASSERT_EQ(::symlink(dir.file("victim.txt").c_str(), dir.file("b.txt").c_str()), 0);
  for (const char* target : {"a.txt", "b.txt"}) {
    ASSERT_TRUE(fs::write_atomic(dir.file(target), "saved")) << target;
    EXPECT_EQ(dir.read(target), "saved");
    struct stat st;
    ASSERT_EQ(::lstat(dir.file(target).c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode)) << target << " is a file of its own now";
  }
  EXPECT_EQ(dir.read("victim.txt"), "precious");
  // Nothing left behind but the planted link.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"a.txt", planted.substr(dir.path().size()), "b.txt", "victim.txt"}));
}

TEST(Fs, TheNextSaveRemovesTheTemporariesOfAnInterruptedSave) {
  test::TempFolder dir;
  // A process id that is surely unused: a child that has ended and been reaped.
  pid_t gone = ::fork();
  if (gone == 0) ::_exit(0);
  ::waitpid(gone, nullptr, 0);
  const std::string prefix = fs::temporary_prefix("game.prj");
  const std::string stale = prefix + std::to_string(gone) + "-abcdefghi";
  const std::string live = prefix + "1-abcdefghi";  // process 1 never ends
  const std::string other = fs::temporary_prefix("other.prj") + std::to_string(gone) + "-abcdefghi";
  for (const std::string& name : {stale, live, other}) dir.write(name, "half");
  ASSERT_TRUE(fs::write_atomic(dir.file("game.prj"), "whole"));
  EXPECT_EQ(test::list_files(dir.path()), (std::vector<std::string>{live, other, "game.prj"}));
  // A save that fails at its rename removes its own temporary.
  ::mkdir(dir.file("folder.prj").c_str(), 0755);
  dir.write("folder.prj/inside", "x");
  EXPECT_FALSE(fs::write_atomic(dir.file("folder.prj"), "lost"));
  EXPECT_EQ(test::list_files(dir.path()), (std::vector<std::string>{live, other, "folder.prj/inside", "game.prj"}));
}

TEST(Fs, SplitsOnCrLfOnly) {
  EXPECT_EQ(fs::split_crlf_lines("a\r\nb\nc\r\n\r\nd"), (std::vector<std::string>{"a", "b\nc", "", "d"}));
  EXPECT_TRUE(fs::split_crlf_lines("").empty());
}

}  // namespace
}  // namespace vexor
