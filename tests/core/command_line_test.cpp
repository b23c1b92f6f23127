/*
 * Checks that parse_command_line collects the numbers written after slashes, stopping at the first
 * token that does not begin with one, keeps at most 256 of them, and that get returns 0 for any
 * index outside what was kept.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/command_line.h"

namespace vexor {
namespace {

// Only the first count values were parsed, so anything past them in values is left out of the
// comparison.
std::vector<int32_t> numbers(const std::string& text) {
  CommandLineNumbers n = parse_command_line(text);
  return {n.values.begin(), n.values.begin() + n.count};
}

// A slash with no digits after it gives 0, text after the digits is skipped, blanks after a slash
// are passed over, and both int32 limits come back whole.
TEST(CommandLine, ReadsSlashNumbersUntilSomethingElse) {
  struct Case {
    const char* text;
    std::vector<int32_t> expect;
  } cases[] = {
      {"/3 /-7 x /9", {3, -7}},
      {"5 /3", {}},
      {"", {}},
      {"/", {0}},
      {"/12abc /4", {12, 4}},
      {"/ 8 /+2", {8, 2}},
      {"/1   /2\t/3", {1, 2, 3}},
      {"/x", {0}},
      {"/2147483647 /-2147483648", {2147483647, INT32_MIN}},
  };
  for (const Case& c : cases) EXPECT_EQ(numbers(c.text), c.expect) << '"' << c.text << '"';
}

// 300 numbers are offered; those from 256 on are dropped, and get(256) reads 0 instead of reaching
// past the kept values.
TEST(CommandLine, KeepsTheFirst256Numbers) {
  std::string text;
  for (int i = 0; i < 300; ++i) text += "/" + std::to_string(i) + " ";
  CommandLineNumbers n = parse_command_line(text);
  ASSERT_EQ(n.count, 256);
  EXPECT_EQ(n.values[0], 0);
  EXPECT_EQ(n.values[255], 255);
  EXPECT_EQ(n.get(255), 255);
  EXPECT_EQ(n.get(256), 0);
  EXPECT_EQ(n.get(-1), 0);  // taken unsigned
}

}  // namespace
}  // namespace vexor
