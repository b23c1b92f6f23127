#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "fixed/lookup_tables.h"
#include "core/arena.h"
#include "kit_tables.h"

namespace vexor {
namespace {

using testing_support::KitTablesTest;
using testing_support::kit_data_folder;

constexpr double kPi = 3.14159265358979323846;

TEST(SqrtTableTest, EntriesAreRoundedRootsKeptToAByte) {
  for (int i = 0; i < 255; ++i) {
    EXPECT_EQ(kSqrtTable[i], std::lround(16.0 * std::sqrt(i))) << i;
  }
  EXPECT_EQ(kSqrtTable[255], 255);
}

TEST_F(KitTablesTest, KitFilesHaveTheirExactSizes) {
  namespace fs = std::filesystem;
  EXPECT_EQ(fs::file_size(kit_data_folder() + "sinus.bin"), kSineTable8Bytes);
  EXPECT_EQ(fs::file_size(kit_data_folder() + "sinusbig.bin"), kSineTable32Bytes);
  EXPECT_EQ(fs::file_size(kit_data_folder() + "atan.bin"), kAtanTableBytes);
  EXPECT_EQ(fs::file_size(kit_data_folder() + "random.bin"), kRandomTableBytes);
}

TEST_F(KitTablesTest, AtanTableIsStrictlyAscendingTangents) {
  const int32_t* t = arena().atan_table;
  EXPECT_EQ(t[0], 0);
  for (int i = 1; i < kAtanTableEntries; ++i) {
    ASSERT_LT(t[i - 1], t[i]) << i;
    EXPECT_NEAR(t[i], 1024.0 * std::tan(i * kPi / 1440.0), 0.501) << i;
  }
}

TEST_F(KitTablesTest, SineTable32HoldsSinesOfEighthDegrees) {
  const int32_t* t = arena().sine_table32;
  EXPECT_EQ(t[0], 0);
  EXPECT_EQ(t[720], 32768);  // 90 degrees
  EXPECT_EQ(t[1440], 0);
  EXPECT_EQ(t[2160], -32768);
  EXPECT_EQ(t[2880], 0);  // the extra quarter turn repeats the first
  EXPECT_EQ(t[3599], t[719]);
  for (int i = 0; i < kSineTable32Entries; ++i) {
    EXPECT_NEAR(t[i], 32768.0 * std::sin(i * kPi / 1440.0), 0.501) << i;
  }
  // The cosine of step i is read 720 steps on.
  for (int i = 0; i < 2880; ++i) {
    EXPECT_NEAR(t[i + 720], 32768.0 * std::cos(i * kPi / 1440.0), 0.501) << i;
  }
}

TEST_F(KitTablesTest, SineTable8ColumnsOneAnd255HoldScaledSines) {
  const int8_t* t = arena().sine_table8;
  for (int d = 0; d < kSineTable8Rows; ++d) {
    double s = std::sin(d * kPi / 180.0);
    EXPECT_NEAR(t[d * 256 + 1], -127.0 * s, 0.501) << d;
    EXPECT_NEAR(t[d * 256 + 255], 127.0 * s, 0.501) << d;
  }
  EXPECT_EQ(t[90 * 256 + 255], 127);
  EXPECT_EQ(t[270 * 256 + 1], 127);
}

// A scratch folder of table files, removed afterwards.
class ScratchFolder {
 public:
  ScratchFolder() {
    char name[] = "/tmp/vexor_tables_XXXXXX";
    path_ = mkdtemp(name) ? name : "";
  }
  ~ScratchFolder() { std::filesystem::remove_all(path_); }
  const std::string& path() const { return path_; }
  void write(const std::string& file, const std::vector<uint8_t>& bytes) const {
    std::FILE* f = std::fopen((path_ + "/" + file).c_str(), "wb");
    ASSERT_NE(f, nullptr);
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }

 private:
  std::string path_;
};

TEST_F(KitTablesTest, ShortOrMissingFilesLeaveZerosAfterTheirBytes) {
  ScratchFolder folder;
  ASSERT_FALSE(folder.path().empty());
  folder.write("sinusbig.bin", {1, 2, 3, 4, 5, 6});  // one and a half entries
  folder.write("atan.bin", std::vector<uint8_t>(kAtanTableBytes + 100, 0x11));  // longer: reads its size
  folder.write("random.bin", {});
  // sinus.bin is missing.

  EXPECT_FALSE(load_lookup_tables(folder.path()));  // no trailing '/': added
  const Arena& a = arena();
  EXPECT_EQ(a.sine_table32[0], 0x04030201);
  EXPECT_EQ(a.sine_table32[1], 0x0605);
  for (int i = 2; i < kSineTable32Entries; ++i) ASSERT_EQ(a.sine_table32[i], 0) << i;
  for (int i = 0; i < kAtanTableEntries; ++i) ASSERT_EQ(a.atan_table[i], 0x11111111) << i;
  for (size_t i = 0; i < kSineTable8Bytes; ++i) ASSERT_EQ(a.sine_table8[i], 0) << i;
  for (size_t i = 0; i < kRandomTableBytes; ++i) ASSERT_EQ(a.random_table[i], 0) << i;
}

// A pipe or a folder where a table should be is not a table: the tables are
// read through the file layer, which takes regular files only, so a pipe
// nobody writes to does not hold up the start (a plain open would wait on
// it for good; the child's alarm ends the test then).
TEST_F(KitTablesTest, APipeOrAFolderNamedLikeATableIsPassedOver) {
  ScratchFolder folder;
  ASSERT_FALSE(folder.path().empty());
  ASSERT_EQ(::mkfifo((folder.path() + "/sinus.bin").c_str(), 0600), 0);
  std::filesystem::create_directory(folder.path() + "/atan.bin");
  folder.write("random.bin", std::vector<uint8_t>(kRandomTableBytes, 0x22));
  folder.write("sinusbig.bin", std::vector<uint8_t>(kSineTable32Bytes, 0x33));
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::alarm(20);
    const bool complete = load_lookup_tables(folder.path());
    const Arena& a = arena();
    const bool read_the_files = a.random_table[0] == 0x22 && a.sine_table32[0] == 0x33333333;
    const bool zeroed_the_rest = a.sine_table8[0] == 0 && a.atan_table[0] == 0;
    ::_exit(!complete && read_the_files && zeroed_the_rest ? 0 : 1);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status)) << "stopped by a signal: waiting on the pipe";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(KitTablesTest, CompleteFilesReportSuccess) {
  EXPECT_TRUE(load_lookup_tables(kit_data_folder()));
  EXPECT_FALSE(load_lookup_tables("/nonexistent/vexor/data/"));
  EXPECT_EQ(arena().sine_table32[720], 0);
}

}  // namespace
}  // namespace vexor
