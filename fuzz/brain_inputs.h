// Brain texts the brain targets leave out because they reach faults that
// are known and being fixed on their own: statements of many calls that make
// the front end slow, and jumps that let a brain loop or recurse without end.
// Drop each rule when its fix lands, so the fuzzer covers that ground again.
#pragma once

#include <string_view>

namespace vexor::fuzz {

// The front end's cost grows much faster than a line's count of calls and
// groups; these bounds keep every input to a few tens of milliseconds.
inline constexpr int kMaxBracketsPerLine = 96;
inline constexpr int kMaxBracketsPerBrain = 512;

inline bool too_many_brackets(std::string_view text) {
  int line = 0, brain = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && i > 0 && text[i - 1] == '\r') line = 0;  // brain lines end only at CR LF
    if ((text[i] == '(' || text[i] == '[') && (++line > kMaxBracketsPerLine || ++brain > kMaxBracketsPerBrain))
      return true;
  }
  return false;
}

// `goto` and `gosub`, in any letter case: a backward jump or a recursive
// subroutine never returns while compiled code has no step limit.
inline bool may_jump(std::string_view text) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  for (std::string_view word : {std::string_view("goto"), std::string_view("gosub")}) {
    for (size_t i = 0; i + word.size() <= text.size(); ++i) {
      size_t k = 0;
      while (k < word.size() && lower(text[i + k]) == word[k]) ++k;
      if (k == word.size()) return true;
    }
  }
  return false;
}

}  // namespace vexor::fuzz
