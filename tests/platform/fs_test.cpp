#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <future>
#include <thread>

#include "platform/fs/fs.h"
#include "support/temp_folder.h"

namespace vexor {
namespace {

// Collects the refusals reported while it lives.
class RefusalLog {
 public:
  RefusalLog() {
    texts().clear();
    fs::set_refusal_handler([](std::string_view text) { texts().emplace_back(text); });
  }
  ~RefusalLog() { fs::set_refusal_handler(nullptr); }
  static std::vector<std::string>& texts() {
    static std::vector<std::string> log;
    return log;
  }
};

// Runs `read` on another thread; when it has not returned after a few
// seconds it is stuck opening the pipe `fifo`, which is then opened for
// writing so that it can return. True when it returned by itself.
bool returns_without_a_writer(const std::string& fifo, const std::function<void()>& read) {
  std::packaged_task<void()> task(read);
  std::future<void> done = task.get_future();
  std::thread reader(std::move(task));
  const bool by_itself = done.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
  if (!by_itself) ::close(::open(fifo.c_str(), O_WRONLY));
  reader.join();
  return by_itself;
}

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

TEST(Fs, HoldsBytesOnlyForARegularFileOfExactlyThoseBytes) {
  test::TempFolder dir;
  dir.write("a.txt", "same bytes");
  dir.write("empty.txt", "");
  ASSERT_EQ(::symlink(dir.file("a.txt").c_str(), dir.file("link.txt").c_str()), 0);
  ::mkdir(dir.file("folder").c_str(), 0755);
  const struct {
    const char* file;
    std::string bytes;
    bool holds;
  } rows[] = {
      {"a.txt", "same bytes", true},       {"a.txt", "same bytez", false}, {"a.txt", "same byte", false},
      {"a.txt", "same bytes!", false},     {"empty.txt", "", true},        {"empty.txt", "x", false},
      {"link.txt", "same bytes", false},   {"folder", "", false},          {"missing.txt", "", false},
  };
  for (const auto& r : rows)
    EXPECT_EQ(fs::holds_bytes(dir.file(r.file), r.bytes.data(), r.bytes.size()), r.holds) << r.file << " " << r.bytes;
  // Longer than one read.
  std::string big(100000, 'q');
  dir.write("big.txt", big);
  EXPECT_TRUE(fs::holds_bytes(dir.file("big.txt"), big.data(), big.size()));
  big[99999] = 'r';
  EXPECT_FALSE(fs::holds_bytes(dir.file("big.txt"), big.data(), big.size()));
}

TEST(Fs, ReadsOnlyRegularFilesWithinTheLimitOfTheirKind) {
  test::TempFolder dir;
  dir.write("ten.bin", "0123456789");
  ASSERT_EQ(::symlink(dir.file("ten.bin").c_str(), dir.file("link.bin").c_str()), 0);
  // A sparse file that claims far more than it holds.
  ::close(::open(dir.file("sparse.bin").c_str(), O_WRONLY | O_CREAT, 0644));
  ASSERT_EQ(::truncate(dir.file("sparse.bin").c_str(), off_t{1} << 40), 0);
  ::mkdir(dir.file("folder").c_str(), 0755);
  struct Case {
    std::string path;
    size_t limit;
    bool read;
    std::string refusal;  // empty when nothing is reported
  } cases[] = {
      {dir.file("ten.bin"), 10, true, ""},
      {dir.file("link.bin"), 10, true, ""},
      {dir.file("ten.bin"), 9, false, fs::too_large_text(dir.file("ten.bin"), 9)},
      {dir.file("sparse.bin"), fs::kDefaultReadLimit, false,
       fs::too_large_text(dir.file("sparse.bin"), fs::kDefaultReadLimit)},
      {"/dev/zero", fs::kDefaultReadLimit, false, fs::not_regular_text("/dev/zero")},
      {dir.file("folder"), 10, false, ""},
      {dir.file("missing.bin"), 10, false, ""},
  };
  for (const Case& c : cases) {
    RefusalLog log;
    auto bytes = fs::read_bytes(c.path, c.limit);
    EXPECT_EQ(bytes.has_value(), c.read) << c.path;
    if (c.read) {
      EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "0123456789");
    }
    EXPECT_EQ(RefusalLog::texts(), c.refusal.empty() ? std::vector<std::string>{}
                                                     : std::vector<std::string>{c.refusal})
        << c.path;
  }
  // /proc files report no size but have content: read up to the limit.
  EXPECT_TRUE(fs::read_bytes("/proc/self/status", size_t{1} << 20).has_value());
}

TEST(Fs, APipeNamedAsAFileIsRefusedWithoutWaitingForAWriter) {
  test::TempFolder dir;
  const std::string fifo = dir.file("pipe");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  RefusalLog log;
  std::optional<std::vector<uint8_t>> bytes;
  EXPECT_TRUE(returns_without_a_writer(fifo, [&] { bytes = fs::read_bytes(fifo); }));
  EXPECT_FALSE(bytes.has_value());
  EXPECT_EQ(RefusalLog::texts(), std::vector<std::string>{fs::not_regular_text(fifo)});
  uint8_t prefix[4];
  size_t got = 99;
  EXPECT_TRUE(returns_without_a_writer(fifo, [&] { got = fs::read_prefix(fifo, prefix, sizeof prefix); }));
  EXPECT_EQ(got, 0u);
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
