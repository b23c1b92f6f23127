// The "Network connection" dialog, drawn by the screen toolkit: the
// connections of the provider (first entry "<Select a network connection>"),
// the sessions found on the chosen one (searched again every 3 seconds), the
// name of a session to host, and the Host, Join and Cancel buttons.
//
// Keys: Left and Right choose the connection, Up and Down the session,
// typed characters and Backspace edit the name, Enter hosts (the default
// button), Esc cancels; every control also answers the mouse.
#pragma once

#include <string>
#include <vector>

namespace vexor::net {

inline constexpr char kSelectConnection[] = "<Select a network connection>";
inline constexpr size_t kSessionNameLimit = 200;
inline constexpr int kSessionRefreshMs = 3000;
inline constexpr int kSessionRows = 8;

struct DialogRect {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  int cx() const { return (x1 + x2) / 2; }
  int cy() const { return (y1 + y2) / 2; }
};

struct DialogLayout {
  DialogRect connection;  // clicking moves to the next connection
  DialogRect sessions;    // rows of line_height() from the top
  DialogRect name;
  DialogRect host, join, cancel;
  int row_height = 0;
};
DialogLayout connection_dialog_layout();

// What the dialog shows at the moment, for the harness and the tests.
struct DialogView {
  std::vector<std::string> connections;
  int connection = 0;
  std::vector<std::string> sessions;
  int session = -1;
  std::string name;
  bool host_enabled = false, join_enabled = false;
  int searches = 0;
  bool operator==(const DialogView&) const = default;
};
const DialogView& connection_dialog_view();

// True once a session is hosted or joined; false on Cancel.
bool connection_dialog();

}  // namespace vexor::net
