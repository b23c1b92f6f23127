// The list browser: one folder's entries in a scrolled list with root
// buttons, a scroll bar and type-ahead; returns a chosen file's full path.
#pragma once

#include <string>
#include <string_view>

namespace vexor::ui {

inline constexpr int kBrowserRows = 20;
inline constexpr int kBrowserPage = 19;
inline constexpr int kThumbHeight = 6;

// Where the browser draws, for the font in use.
struct ListBrowserLayout {
  int avg = 0;       // average character width
  int row = 0;       // row height
  int list_x = 0, list_y = 0, list_w = 0, list_h = 0;
  int bar_x = 0;     // scroll bar column, 12 pixels wide
  int buttons_x = 0;  // root buttons: "..", then the roots
  int window_x1 = 0, window_y1 = 0, window_x2 = 0, window_y2 = 0;
  // Top edge of root button i (0 is "..").
  int button_y(int i) const { return list_y + i * (row + 4); }
  int row_y(int i) const { return list_y + i * row; }
};
ListBrowserLayout list_browser_layout();

// The roots a Linux user starts from: the working folder, home and '/'.
inline constexpr int kRootCount = 3;
std::string browser_root(int i);

// Folder + chosen name, or an empty text when cancelled.
std::string list_browser(std::string_view start_folder, std::string_view mask);

}  // namespace vexor::ui
