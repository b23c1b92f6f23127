/*
 * Tests the scrambling used for package files: single words, the rule that decides when a file is
 * copied plainly, file copies in both directions (including onto itself), failure cases, and the
 * choice of path an asset is read from. The ScrambleFiles fixture gives each test its own empty
 * temporary folder, named after the test, and removes it afterwards. Its write and read helpers
 * work on raw binary bytes, and read returns nullopt when the file cannot be opened.
 */
#include "world/scramble.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace vexor {
namespace {

namespace stdfs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Byte i is i*37+11 cut to eight bits, so 0, 1, 2 give 11, 48, 85. Because 37 is odd, the values
// run through all 256 before repeating, so neighbouring words differ.
Bytes pattern(size_t n) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = uint8_t(i * 37 + 11);
  return b;
}

class ScrambleFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // A folder per test keeps tests from seeing each other's files, and removing it first clears
    // leftovers from an aborted earlier run.
    dir_ = stdfs::path(::testing::TempDir()) / "vexor_scramble" / info->name();
    stdfs::remove_all(dir_);
    stdfs::create_directories(dir_);
  }
  void TearDown() override { stdfs::remove_all(dir_); }

  std::string path(const std::string& name) const { return (dir_ / name).string(); }

  void write(const std::string& p, const Bytes& bytes) const {
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }

  std::optional<Bytes> read(const std::string& p) const {
    std::ifstream in(p, std::ios::binary);
    if (!in) return std::nullopt;
    // Binary mode plus a default-constructed end iterator reads every byte as stored, with no
    // newline translation.
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }

  stdfs::path dir_;
};

// The constant is part of the package format: packages built earlier must
// still play. These bytes were computed outside the engine.
TEST(Scramble, KnownBytesOfATenByteFile) {
  Bytes b = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A};
  scramble_bytes(b);
  // Only the two whole words change; the two trailing bytes stay as written.
  EXPECT_EQ(b, (Bytes{0xE7, 0x8F, 0xC2, 0xD3, 0x67, 0x0E, 0x42, 0x53, 0x09, 0x0A}));
  restore_bytes(b);
  EXPECT_EQ(b, (Bytes{0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A}));
}

TEST(Scramble, WordsRestore) {
  for (uint32_t w : {0u, 1u, 0xFFFFFFFFu, 0x80000000u, kScrambleKey, 0x12345678u}) {
    EXPECT_EQ(restore_word(scramble_word(w)), w) << w;
    // Scrambling must change every sample, including zero, all ones and the key itself.
    EXPECT_NE(scramble_word(w), w) << w;
  }
}

// The rows show a plain copy only when the flag is set and the source is not a project. Since
// "x.prj.bak" and bare "prj" are copied plainly, the decision follows the final extension, not the
// text "prj" anywhere in the name.
TEST(Scramble, PlainCopyRule) {
  struct Row {
    const char* source;
    bool no_scramble;
    bool plain;
  } rows[] = {
      {"a.bmp", false, false},
      {"a.bmp", true, true},
      {"level001.prj", true, false},
      {"level001.prj", false, false},
      {"objects/x.prj.bak", true, true},
      {"prj", true, true},
  };
  for (const Row& r : rows)
    EXPECT_EQ(plain_copy_applies(r.source, r.no_scramble), r.plain) << r.source;
}

TEST_F(ScrambleFiles, CopiesRoundTripAtEveryTailLength) {
  // These sizes cover the empty file, every tail length from 0 to 3 and a size past 4096.
  for (size_t n : {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 4099}) {
    SCOPED_TRACE(n);
    const Bytes plain = pattern(n);
    write(path("plain.dat"), plain);
    ASSERT_TRUE(scrambled_copy(path("plain.dat"), path("packed.dat"), false));
    const Bytes packed = *read(path("packed.dat"));
    ASSERT_EQ(packed.size(), n);
    // The length rounded down to whole words: n = 10 gives 8 with a 2-byte tail, and n = 4099
    // gives 4096 with a 3-byte tail.
    const size_t whole = n & ~size_t{3};
    // Whole words change, the tail does not.
    for (size_t i = 0; i < whole; i += 4)
      EXPECT_NE(Bytes(packed.begin() + i, packed.begin() + i + 4),
                Bytes(plain.begin() + i, plain.begin() + i + 4));
    EXPECT_EQ(Bytes(packed.begin() + whole, packed.end()),
              Bytes(plain.begin() + whole, plain.end()));
    ASSERT_TRUE(restoring_copy(path("packed.dat"), path("back.dat"), false));
    EXPECT_EQ(*read(path("back.dat")), plain);
  }
}

TEST_F(ScrambleFiles, InPlaceRestoreThenScrambleLeavesTheFileAsItWas) {
  const Bytes plain = pattern(4097);
  write(path("brain.bra"), plain);
  // Source and destination are the same file, so the copy must read everything before it
  // overwrites.
  ASSERT_TRUE(scrambled_copy(path("brain.bra"), path("brain.bra"), false));
  const Bytes packed = *read(path("brain.bra"));
  EXPECT_NE(packed, plain);
  ASSERT_TRUE(restoring_copy(path("brain.bra"), path("brain.bra"), false));
  EXPECT_EQ(*read(path("brain.bra")), plain);
  ASSERT_TRUE(scrambled_copy(path("brain.bra"), path("brain.bra"), false));
  // Scrambling is deterministic, so the restored file scrambles back to exactly the earlier bytes.
  EXPECT_EQ(*read(path("brain.bra")), packed);
  // No temporary files left beside it.
  EXPECT_EQ(std::distance(stdfs::directory_iterator(dir_), stdfs::directory_iterator()), 1);
}

TEST_F(ScrambleFiles, NoScrambleFlagCopiesAllButProjectsPlainly) {
  const Bytes plain = pattern(64);
  write(path("tex.bmp"), plain);
  write(path("level001.prj"), plain);

  ASSERT_TRUE(scrambled_copy(path("tex.bmp"), path("out.bmp"), true));
  EXPECT_EQ(*read(path("out.bmp")), plain);
  ASSERT_TRUE(scrambled_copy(path("level001.prj"), path("out.prj"), true));
  // Project files are scrambled even with the no-scramble flag set.
  EXPECT_NE(*read(path("out.prj")), plain);

  // Playing with the flag set restores the project and leaves the rest as is.
  ASSERT_TRUE(restoring_copy(path("out.prj"), path("back.prj"), true));
  EXPECT_EQ(*read(path("back.prj")), plain);
  ASSERT_TRUE(restoring_copy(path("out.bmp"), path("back.bmp"), true));
  EXPECT_EQ(*read(path("back.bmp")), plain);

  // A plain copy onto itself must not lose the file.
  ASSERT_TRUE(scrambled_copy(path("tex.bmp"), path("tex.bmp"), true));
  EXPECT_EQ(*read(path("tex.bmp")), plain);
}

TEST_F(ScrambleFiles, NothingIsWrittenWithoutASourceOrAWritableDestination) {
  const Bytes old = pattern(12);
  write(path("dest.dat"), old);
  EXPECT_FALSE(scrambled_copy(path("missing.dat"), path("dest.dat"), false));
  EXPECT_FALSE(restoring_copy(path("missing.dat"), path("dest.dat"), true));
  // A failed copy must leave an existing destination byte for byte as it was.
  EXPECT_EQ(*read(path("dest.dat")), old);
  EXPECT_FALSE(restoring_copy(path("missing.dat"), path("new.dat"), false));
  EXPECT_FALSE(stdfs::exists(path("new.dat")));

  write(path("src.dat"), old);
  EXPECT_FALSE(scrambled_copy(path("src.dat"), path("no_such_folder/dest.dat"), false));
  // A missing destination folder makes the copy fail rather than get created.
  EXPECT_FALSE(stdfs::exists(path("no_such_folder")));
}

TEST_F(ScrambleFiles, ReadPathRestoresIntoTheTemporaryFileInAPackage) {
  const Bytes plain = pattern(30);
  write(path("plain.dat"), plain);
  // Outside a package the original path comes back and no temporary file is made.
  EXPECT_EQ(scrambled_read_path(path("plain.dat"), path("temp.dat"), false, false),
            path("plain.dat"));
  EXPECT_FALSE(stdfs::exists(path("temp.dat")));

  ASSERT_TRUE(scrambled_copy(path("plain.dat"), path("asset.dat"), false));
  const std::string read_from =
      scrambled_read_path(path("asset.dat"), path("temp.dat"), true, false);
  EXPECT_EQ(read_from, path("temp.dat"));
  EXPECT_EQ(*read(read_from), plain);
  EXPECT_NE(*read(path("asset.dat")), plain);  // the packaged file stays scrambled

  // A missing asset must not hand over the previous asset's temporary file.
  const std::string missing =
      scrambled_read_path(path("gone.dat"), path("temp.dat"), true, false);
  // The temporary path is still returned, but it must not exist, so opening it fails instead of
  // yielding the previous asset's data.
  EXPECT_EQ(missing, path("temp.dat"));
  EXPECT_FALSE(stdfs::exists(missing));
}

}  // namespace
}  // namespace vexor
