// Boxes the engine shows the user. Every box is recorded for the harness and
// printed on standard error; it is answered by the input script or else by
// its first button.
#pragma once

#include <initializer_list>
#include <string_view>

namespace vexor {

// Shows `text` (`|` separates lines) with the given buttons; the number of
// the button chosen, from 1.
int message_box(std::string_view text, std::initializer_list<std::string_view> buttons);

// The diagnostic box: "Value: " and the value in six significant digits, then the text.
void diagnostic_box(double value, std::string_view text);

}  // namespace vexor
