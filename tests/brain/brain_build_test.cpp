// The build pass over a project's elements: code sharing, failed brains,
// the tables and flags it leaves behind, and code memory protection.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>

#include "brain/brain_build.h"
#include "brain/code_memory.h"
#include "brain_rig.h"

namespace vexor::test {
namespace {

namespace fs = std::filesystem;

// A build against the engine's own built-in table.
BrainBuildOptions engine_options() {
  // Only the built-in table is set and the other options keep their defaults, so names such as
  // factor_512 and str_len resolve to the engine's functions.
  BrainBuildOptions options;
  options.table = engine_builtin_table();
  return options;
}

class BrainBuildTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps folders apart for test processes that run at the same time. TearDown
    // removes the folder with everything in it.
    dir_ = fs::temp_directory_path() / ("vexor_brain_build_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Binary mode keeps the \r\n line ends byte for byte. The full path is returned so an element
  // can name it.
  std::string write(const std::string& name, const std::string& text) {
    fs::path p = dir_ / name;
    std::ofstream(p, std::ios::binary) << text;
    return p.string();
  }

  fs::path dir_;
};

// Permissions ("r-xp", "rw-p", ...) of the mapping that holds `address`.
std::string page_permissions(const void* address) {
  // Each line of /proc/self/maps starts with start-end in hex and then the permission field. The
  // first mapping whose half-open range holds the address gives the result, and an address in no
  // mapping gives an empty string.
  std::ifstream maps("/proc/self/maps");
  std::string line;
  uintptr_t a = reinterpret_cast<uintptr_t>(address);
  while (std::getline(maps, line)) {
    uintptr_t start = 0, end = 0;
    char perms[5] = {};
    // %4s reads the four permission characters into perms, whose fifth byte stays the terminating
    // zero.
    if (std::sscanf(line.c_str(), "%lx-%lx %4s", &start, &end, perms) == 3 && a >= start && a < end) return perms;
  }
  return "";
}

TEST_F(BrainBuildTest, SharesCodeReportsFailuresAndLeavesCleanTables) {
  // Alpha and Beta get byte-identical files, Gamma fails on its third line, Delta calls two engine
  // built-ins, and Eps and Zeta name files that do not exist.
  const std::string counting = "var x\r\nx=x+1";
  std::vector<BrainBuildElement> elements = {
      {"Alpha", write("00000001.bra", counting)},
      {"Beta", write("00000002.bra", counting)},
      {"Gamma", write("00000003.bra", "var x\r\nx=x+100\r\nx=nothere(1)")},
      {"Delta", write("00000004.bra", "var y\r\nvar n\r\ny=factor_512(1024, 1024)\r\nn=str_len(\"hello\")")},
      {"Eps", (dir_ / "missing.bra").string()},
      {"Zeta", (dir_ / "also_missing.bra").string()},
  };
  // Fresh records for all six elements and a zeroed error count, so the checks below see only this
  // build's effects.
  for (int i = 0; i < 6; ++i) fresh_element(i);
  arena().brain_errors = 0;
  // The pool's current end as an arena value; the build's literals are expected to begin here.
  int32_t pool_before = arena_value(arena().string_pool + arena().string_pool_used);

  BrainBuildResult result = build_all_brains(elements, engine_options());
  ASSERT_TRUE(result.ready);

  ElementRecord* e = arena().elements;
  EXPECT_EQ(e[1].brain_entry, e[0].brain_entry) << "identical files share code";
  EXPECT_EQ(e[5].brain_entry, e[4].brain_entry) << "missing files share the first one's entry";
  // Only two boxes: Zeta's missing file takes Eps's entry without a second box, and brain_errors
  // reads 1 even though two boxes were shown.
  ASSERT_EQ(result.message_boxes.size(), 2u);
  EXPECT_EQ(result.message_boxes[0], "'Gamma' brain ERROR!|x=nothere(1) (3)|Unknown function/instruction 'nothere'!");
  EXPECT_EQ(result.message_boxes[1], "'Eps' brain ERROR!|Brain not found (missing.bra)!");
  EXPECT_EQ(arena().brain_errors, 1);

  // A failed brain is one return, even over the code of its good lines; the
  // next brain starts right after it.
  EXPECT_EQ(*arena_pointer<uint8_t>(e[2].brain_entry), 0xC3);
  // Gamma's code is that single byte, so Delta's entry is the very next byte.
  EXPECT_EQ(e[3].brain_entry, e[2].brain_entry + 1);
  // A missing file also gets a one-byte return.
  EXPECT_EQ(*arena_pointer<uint8_t>(e[4].brain_entry), 0xC3);

  // Shared code, separate variables.
  local(e[0], 0) = 10;
  local(e[1], 0) = 20;
  // Local 0 is x. The two elements run the same code with their own records, so 10 + 1 = 11 and 20
  // + 1 + 1 = 22.
  brain_call(e[0].brain_entry, &e[0]);
  brain_call(e[1].brain_entry, &e[1]);
  brain_call(e[1].brain_entry, &e[1]);
  EXPECT_EQ(local(e[0], 0), 11);
  EXPECT_EQ(local(e[1], 0), 22);
  // Gamma's entry is a bare return, so its x keeps the 5 written here.
  local(e[2], 0) = 5;
  brain_call(e[2].brain_entry, &e[2]);
  EXPECT_EQ(local(e[2], 0), 5);

  // Engine table: the numeric primitives are live.
  brain_call(e[3].brain_entry, &e[3]);
  // Local 0 is y, the first variable Delta declares.
  EXPECT_EQ(local(e[3], 0), 2048);

  // This pass's literals lie in the recorded range.
  EXPECT_EQ(arena().literal_range_start, pool_before);
  // Six bytes are "hello" plus its terminating zero, the only literal any of these brains uses.
  EXPECT_EQ(arena().literal_range_end, pool_before + 6);
  EXPECT_STREQ(arena_pointer<const char>(arena().literal_range_start), "hello");

  // After the build every identity table maps each index to itself.
  for (int k = 0; k < kMaxObjects; ++k) ASSERT_EQ(arena().object_identity[k], k);
  for (int k = 0; k < kMaxElements; ++k) ASSERT_EQ(arena().element_identity[k], k);
}

// A full project of large brains, every one different, fits in the code
// buffer and each brain runs its own code.
TEST_F(BrainBuildTest, TwoHundredFiftySixDifferentLargeBrainsAllFit) {
  // Each brain has its two var lines plus the 198 lines made for k = 2..199.
  constexpr int kLines = 200;
  std::vector<BrainBuildElement> elements;
  std::map<std::string, std::string> files;
  std::vector<std::pair<int32_t, int32_t>> expected;  // x and y after one run
  for (int i = 0; i < kMaxElements; ++i) {
    std::string text = "var x\r\nvar y";
    uint32_t x = 0, y = 0;
    for (int k = 2; k < kLines; ++k) {
      // c depends on the brain number, so no two texts are equal and no two brains can share code.
      const int c = i * 1000 + k;
      // Even lines update x and odd lines update y. The test repeats each step in uint32_t,
      // wrapping as 32-bit code does, and divides the signed value of x, to get the expected
      // results.
      if (k % 2 == 0) {
        text += "\r\nx=x*3+" + std::to_string(c);
        x = x * 3 + static_cast<uint32_t>(c);
      } else {
        text += "\r\ny=y-x/7";
        y -= static_cast<uint32_t>(static_cast<int32_t>(x) / 7);
      }
    }
    std::string path = "brain" + std::to_string(i) + ".bra";
    files[path] = text;
    elements.push_back({"E" + std::to_string(i), path});
    expected.emplace_back(static_cast<int32_t>(x), static_cast<int32_t>(y));
    fresh_element(i);
  }
  BrainBuildOptions options = engine_options();
  // The build reads from this map instead of the disk; files.at throws for a path that is not in
  // it.
  options.read = [&files](const std::string& path, std::string* out) {
    *out = files.at(path);
    return true;
  };
  arena().brain_errors = 0;
  BrainBuildResult result = build_all_brains(elements, options);
  ASSERT_TRUE(result.ready);
  EXPECT_EQ(result.message_boxes, std::vector<std::string>{});
  EXPECT_EQ(arena().brain_errors, 0);
  // 256 different 200-line brains should take at most half the code buffer.
  EXPECT_LE(result.code_bytes, kCodeBufferBytes / 2) << "room to spare";

  std::set<int32_t> entries;
  for (int i = 0; i < kMaxElements; ++i) {
    ElementRecord& e = arena().elements[i];
    entries.insert(e.brain_entry);
    brain_call(e.brain_entry, &e);
    ASSERT_EQ(std::make_pair(local(e, 0), local(e, 1)), expected[size_t(i)]) << "element " << i;
  }
  // One distinct entry for each of the kMaxElements elements shows that no code was shared.
  EXPECT_EQ(entries.size(), size_t{kMaxElements}) << "no two brains share code";
}

// Bytes the caller holds are compiled as they are, whatever the file holds
// or whether it exists, into the same code a build from the files gives.
TEST_F(BrainBuildTest, HeldBrainTextsAreCompiledWithoutReadingTheFiles) {
  const std::string adds = "var x\r\nx=x+7";
  const std::string doubles = "var x\r\nif x>0\r\nx=x*2\r\nendif";
  const std::string named = "var x\r\nx=str_len(\"four\")";
  // An empty file means no file is written; a null held means the build has to read the file.
  struct Case {
    const char* name;
    std::string file;      // what the file holds; empty: no file
    const std::string* held;
    int32_t x_after;       // x starts at 5
  } cases[] = {
      {"held, no file", "", &adds, 12},
      {"held over other bytes", "var x\r\nx=0", &doubles, 10},
      {"held twice", "", &doubles, 10},
      {"held literal", "", &named, 4},
      {"file only", adds, nullptr, 12},
  };
  std::vector<BrainBuildElement> from_files, from_memory;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    std::string path = (dir_ / ("held" + std::to_string(i) + ".bra")).string();
    if (!c.file.empty()) write("held" + std::to_string(i) + ".bra", c.file);
    from_memory.push_back({c.name, path, c.held});
    fresh_element(static_cast<int>(i));
  }
  // Saved so the second build can restart the string pool here and put str_len's literal at the
  // same address.
  const int32_t pool_used = arena().string_pool_used;
  BrainBuildResult result = build_all_brains(from_memory, engine_options());
  ASSERT_TRUE(result.ready);
  EXPECT_EQ(result.message_boxes, std::vector<std::string>{});
  ElementRecord* e = arena().elements;
  EXPECT_EQ(e[2].brain_entry, e[1].brain_entry) << "held texts share code by their checksum";
  for (size_t i = 0; i < std::size(cases); ++i) {
    local(e[i], 0) = 5;
    brain_call(e[i].brain_entry, &e[i]);
    EXPECT_EQ(local(e[i], 0), cases[i].x_after) << cases[i].name;
  }
  // A copy of the code the held texts produced, to compare byte for byte with a build from files.
  std::vector<uint8_t> code(arena().code_buffer, arena().code_buffer + result.code_bytes);
  std::vector<int32_t> entries;
  for (size_t i = 0; i < std::size(cases); ++i) entries.push_back(e[i].brain_entry);

  // The same texts in files, read by the build.
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    std::string name = "file" + std::to_string(i) + ".bra";
    // Each file now holds what the first build compiled: the held text when there was one,
    // otherwise the file's own text.
    from_files.push_back({c.name, write(name, c.held ? *c.held : c.file)});
    fresh_element(static_cast<int>(i));
  }
  arena().string_pool_used = pool_used;  // the literal lands where it did
  BrainBuildResult again = build_all_brains(from_files, engine_options());
  // Equal size, equal bytes and equal entries show that held texts and files produce identical
  // code.
  ASSERT_EQ(again.code_bytes, result.code_bytes);
  EXPECT_EQ(std::vector<uint8_t>(arena().code_buffer, arena().code_buffer + again.code_bytes), code);
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(e[i].brain_entry, entries[i]) << cases[i].name;
}

// Reads /proc/self/maps after a build: code and stub pages must be read-execute and the temporary
// slots read-write.
TEST_F(BrainBuildTest, CodeMemoryIsNeverWritableAndExecutable) {
  std::vector<BrainBuildElement> elements = {{"Only", write("only.bra", "var x\r\nx=3")}};
  fresh_element(0);
  ASSERT_TRUE(build_all_brains(elements, engine_options()).ready);
  EXPECT_EQ(page_permissions(arena().code_buffer), "r-xp");
  EXPECT_EQ(page_permissions(arena().builtin_stubs), "r-xp");
  EXPECT_EQ(page_permissions(arena().temp_slots), "rw-p");

  // Switching to writable removes execute from both code areas instead of adding write to it.
  ASSERT_TRUE(code_memory_make_writable());
  EXPECT_EQ(page_permissions(arena().code_buffer), "rw-p");
  EXPECT_EQ(page_permissions(arena().builtin_stubs), "rw-p");

  // Running switches back before the call.
  ElementRecord& e = arena().elements[0];
  // brain_call has to switch back to read-execute before it runs; 3 in local 0 shows that the code
  // still ran.
  brain_call(e.brain_entry, &e);
  EXPECT_EQ(page_permissions(arena().code_buffer), "r-xp");
  EXPECT_EQ(local(e, 0), 3);
}

// Each build sets picking_used from the brains it compiles: 0 when no brain calls visual_picked, 1
// when one does.
TEST_F(BrainBuildTest, PickingFlagFollowsVisualPicked) {
  for (int i = 0; i < 2; ++i) fresh_element(i);
  std::vector<BrainBuildElement> without = {{"A", write("a.bra", "var x\r\nx=1")}};
  build_all_brains(without, engine_options());
  EXPECT_EQ(arena().picking_used, 0);
  std::vector<BrainBuildElement> with = {{"A", write("a.bra", "var x\r\nx=1")},
                                         {"B", write("b.bra", "if visual_picked(element)\r\nendif")}};
  build_all_brains(with, engine_options());
  EXPECT_EQ(arena().picking_used, 1);
}

// The read callback replaces file access and fails for any path except virtual.bra; the test table
// provides twice.
TEST_F(BrainBuildTest, ReaderAndFolderPathComeFromTheCaller) {
  fresh_element(0);
  BrainBuildOptions options;
  options.folder_path = "D:\\proj\\";
  options.table = test_builtin_table();
  options.read = [](const std::string& path, std::string* bytes) {
    if (path != "virtual.bra") return false;
    *bytes = "var x\r\nx=twice(\".\\a.txt\")";
    return true;
  };
  std::vector<BrainBuildElement> elements = {{"V", "virtual.bra"}};
  BrainBuildResult result = build_all_brains(elements, options);
  ASSERT_TRUE(result.message_boxes.empty());
  ElementRecord& e = arena().elements[0];
  brain_call(e.brain_entry, &e);
  EXPECT_STREQ(arena_pointer<const char>(local(e, 0) / 2), "D:\\proj\\a.txt");
}

// The cases cover an empty input, inputs shorter than one word, several whole words, and a tail
// after whole words; "abcd" reads as one little-endian word.
TEST(BrainChecksumTest, SumsWordsAndCountsShortFiles) {
  struct Case {
    std::string bytes;
    uint32_t expected;
  } cases[] = {
      {"", 0},
      {"a", 1},
      {"abc", 3},
      {std::string("\x01\x00\x00\x00\x02\x00\x00\x00", 8), 3},
      {std::string("\xff\xff\xff\xff\x02\x00\x00\x00\x07", 9), 1},
      {"abcd", 0x64636261u},
  };
  for (const Case& c : cases) EXPECT_EQ(brain_checksum(c.bytes), c.expected) << c.bytes.size();
}

}  // namespace
}  // namespace vexor::test
