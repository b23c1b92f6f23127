/*
 * Records each box in the shell state, picks the button chosen and echoes the text on standard
 * error.
 */
#include "shell/message_box.h"

#include <cstdio>
#include <string>

#include "shell/shell_state.h"

namespace vexor {

int message_box(std::string_view text, std::initializer_list<std::string_view> buttons) {
  ShellState& s = shell();
  s.message_boxes.emplace_back(text);
  int count = static_cast<int>(buttons.size());
  // With no answer, or one outside 1 to the button count, the first button is chosen; with no
  // buttons at all, every answer is refused.
  int choice = 1;
  if (s.window)
    if (auto answer = s.window->next_box_answer(); answer && *answer >= 1 && *answer <= count) choice = *answer;
  std::fprintf(stderr, "vexor: box: %.*s\n", static_cast<int>(text.size()), text.data());
  return choice;
}

void diagnostic_box(double value, std::string_view text) {
  char first[64];
  // %g keeps six significant digits, so 3.14159265 prints as 3.14159.
  std::snprintf(first, sizeof first, "Value: %g\n", value);
  message_box(std::string(first) + std::string(text), {" OK "});
}

}  // namespace vexor
