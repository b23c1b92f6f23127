#include <gtest/gtest.h>

#include <sys/stat.h>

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

TEST(Fs, SplitsOnCrLfOnly) {
  EXPECT_EQ(fs::split_crlf_lines("a\r\nb\nc\r\n\r\nd"), (std::vector<std::string>{"a", "b\nc", "", "d"}));
  EXPECT_TRUE(fs::split_crlf_lines("").empty());
}

}  // namespace
}  // namespace vexor
