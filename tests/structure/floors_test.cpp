#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "structure/floor_check.h"
#include "support/temp_folder.h"

namespace vexor::test {
namespace {

TEST(Floors, EveryIncludeOfTheEnginePointsDownOrAcross) {
  const std::vector<IncludeViolation> found = check_floors(std::string(VEXOR_SOURCE_DIR) + "/src");
  std::string report;
  for (const IncludeViolation& v : found) report += describe(v) + "\n";
  EXPECT_TRUE(found.empty()) << report;
}

// The checker on a small planted tree: each row is one file and what the
// checker must say of it.
TEST(Floors, CheckerNamesTheFileLineAndDirection) {
  struct Row {
    const char* file;
    const char* text;
    int line;          // 0: no violation expected
    const char* says;  // part of the reason
  };
  const Row rows[] = {
      {"core/arena.h", "#pragma once\n#include <cstdint>\n#include \"platform/fs/fs.h\"\n", 0, ""},
      {"world/project.cpp", "#include \"world/project.h\"\n\n#include \"core/arena.h\"\n", 0, ""},
      {"builtins/a.cpp", "#include \"present/scene.h\"\n#include \"local.h\"\n", 0, ""},
      {"fixed/trig.cpp", "#include \"fixed/trig.h\"\n#include \"brain/builtin_abi.h\"\n", 2, "upward, from fixed to brain"},
      {"platform/rm/x.cpp", "// text\n\n  #  include \"ui/pcx.h\"\n", 3, "upward, from platform to ui"},
      {"tools/editor.cpp", "#include \"net/session.h\"\n", 1, "two rooms of one floor"},
      {"shell/main.cpp", "#include \"tools/editor.h\"\n#include \"net/session.h\"\n", 0, ""},
      {"sim/run.cpp", "#include \"extra/thing.h\"\n", 1, "on no floor"},
      {"extra/thing.h", "#pragma once\n", 0, "its folder is on no floor"},
  };
  TempFolder tree;
  for (const Row& r : rows) {
    // Folders are created before writing, for nested paths such as platform/rm/x.cpp.
    std::filesystem::create_directories(std::filesystem::path(tree.file(r.file)).parent_path());
    tree.write(r.file, r.text);
  }
  const std::vector<IncludeViolation> found = check_floors(tree.path());
  for (const Row& r : rows) {
    SCOPED_TRACE(r.file);
    // Only the first violation for a file is compared, and no planted file has more than one.
    auto hit = std::find_if(found.begin(), found.end(), [&](const IncludeViolation& v) { return v.file == r.file; });
    const bool expected = r.line != 0 || *r.says != '\0';
    ASSERT_EQ(hit != found.end(), expected);
    if (!expected) continue;
    EXPECT_EQ(hit->line, r.line);
    EXPECT_NE(hit->reason.find(r.says), std::string::npos) << describe(*hit);
  }
  EXPECT_EQ(found.size(), 5u);
}

}  // namespace
}  // namespace vexor::test
