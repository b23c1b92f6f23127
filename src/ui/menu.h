// The menu: '|'-separated items as a column of buttons.
#pragma once

#include <string_view>

namespace vexor::ui {

// The chosen item's number from 1, or 0 when cancelled (Esc, close box).
// F1..F10 and the next key choose items 0..10, codes 84..88 items 10..14.
// A title, when given, stands in the title bar.
int menu(std::string_view items, std::string_view title = {});

// The menu as a list with item `selected` (from 0) highlighted: Enter
// chooses it, and so does a run without a person to answer. The chosen
// item's number from 1; 0 when cancelled or when Enter is pressed while
// `selected` is outside the list.
int list_menu(std::string_view items, std::string_view title, int selected);

}  // namespace vexor::ui
