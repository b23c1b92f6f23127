// The numbers given on the engine's command line as `/n`, readable by brains.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace vexor {

inline constexpr int kMaxCommandLineNumbers = 256;

struct CommandLineNumbers {
  std::array<int32_t, kMaxCommandLineNumbers> values{};
  int count = 0;
  // The n-th number from 0; 0 when n, taken unsigned, is not below the count.
  int32_t get(int32_t n) const { return static_cast<uint32_t>(n) < static_cast<uint32_t>(count) ? values[n] : 0; }
};

// Reads `/n /m ...`: each number after a `/` (leading blanks and a sign
// allowed, stops at the first non-digit, no digits gives 0), then to the next
// blank and over the blanks; parsing stops at anything but another `/`. A text
// not starting with `/` gives no numbers. Numbers past the 256th are ignored.
CommandLineNumbers parse_command_line(std::string_view text);

}  // namespace vexor
