/*
 * Runs the modal network connection dialog. connection_dialog fills the shared view g_view with
 * the provider's connections and the computer name. It then loops polling keys and mouse,
 * redrawing only when the view changed, until Host or Join opens a session or Cancel ends it. The
 * local Dialog holds the provider, the sessions last found and the search timer, and edits g_view
 * through its reference v, which connection_dialog_view exposes. Choosing any entry but the
 * placeholder clears the session list and starts searching, repeated every kSessionRefreshMs while
 * the loop runs.
 */
#include "net/connection_dialog.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "core/engine_state.h"
#include "core/message_box.h"
#include "net/net_start.h"
#include "net/session_link.h"
#include "ui/buttons.h"
#include "ui/canvas.h"
#include "ui/frames.h"
#include "ui/panel_sheet.h"
#include "ui/polling.h"
#include "ui/present.h"
#include "ui/text.h"

namespace vexor::net {

namespace {

namespace key {
// Keyboard scan codes, compared against KeyEvent::scan_code.
constexpr int kEsc = 1, kBackspace = 14, kEnter = 28, kUp = 72, kLeft = 75, kRight = 77, kDown = 80;
}

// Canvas corners of the dialog window; the title and the layout are placed from them.
constexpr int kX1 = 96, kY1 = 60, kX2 = 544, kY2 = 420;
constexpr int kSearchWaitMs = 250;

// Outlives each call so the last state stays readable; reset when a dialog starts.
DialogView g_view;
// Boxes shown over the dialog take the canvas; it is drawn again after them.
size_t seen_boxes = 0;
// A message box shown since the last draw changes the count, forcing a redraw even when the view
// is unchanged.
bool box_shown() { return engine().message_boxes.size() != seen_boxes; }

bool inside(const DialogRect& r, ui::CanvasPoint p) { return p.x >= r.x1 && p.x <= r.x2 && p.y >= r.y1 && p.y <= r.y2; }

struct Dialog {
  session::Provider* provider = nullptr;
  // Kept parallel to v.sessions, so join can pass the full record at the selected row.
  std::vector<session::SessionInfo> found;
  bool searching = false;
  int64_t next_search = 0;

  DialogView& v = g_view;

  // Index 0 is the placeholder entry, so only later entries are real connections.
  bool connection_chosen() const { return v.connection > 0; }

  // Blocks up to kSearchWaitMs for replies. It keeps the selected session selected when its name
  // is found again, else selects row 0, or -1 when nothing was found, then schedules the next
  // search.
  void search() {
    std::string error;
    ++v.searches;
    found = provider->find_sessions({}, kSearchWaitMs, &error);
    if (!error.empty() && found.empty()) {
      // A failed search asks whether to go on; an answer other than 1 stops the automatic
      // searches.
      if (message_box(net_text::kHostNotFound, {" OK ", " Cancel "}) != 1) searching = false;
    }
    // The name is remembered rather than the index, because the new list may hold the sessions in
    // another order.
    const std::string selected = v.session >= 0 && v.session < static_cast<int>(v.sessions.size()) ? v.sessions[static_cast<size_t>(v.session)] : "";
    v.sessions.clear();
    for (const session::SessionInfo& s : found) v.sessions.push_back(s.name);
    auto again = std::find(v.sessions.begin(), v.sessions.end(), selected);
    v.session = v.sessions.empty() ? -1 : again != v.sessions.end() ? static_cast<int>(again - v.sessions.begin()) : 0;
    // Milliseconds to clock ticks: 3000 ms becomes 3 * kTicksPerSecond after now.
    next_search = engine().clock->now() + int64_t{kSessionRefreshMs} * kTicksPerSecond / 1000;
  }

  void choose_connection(int k) {
    const int count = static_cast<int>(v.connections.size());
    // Clamped, not wrapped: Left on the placeholder and Right on the last entry stay put.
    v.connection = std::clamp(k, 0, count - 1);
    found.clear();
    v.sessions.clear();
    v.session = -1;
    searching = connection_chosen();
    if (searching) search();
  }

  // Redraws the whole dialog and adds the three buttons to the toolkit again. The name field is
  // greyed, with no underscore cursor, until a connection is chosen.
  void draw() const {
    const DialogLayout l = connection_dialog_layout();
    const ui::PanelSheet& sheet = ui::panel_sheet();
    const uint8_t ink = sheet.colour(ui::scheme::kMessageText);
    const uint8_t field = sheet.colour(ui::scheme::kInputBackground);
    const uint8_t field_ink = sheet.colour(ui::scheme::kInputText);
    const uint8_t highlight = sheet.colour(ui::scheme::kBrowserHighlight);
    ui::clear();
    ui::window(kX1, kY1, kX2, kY2, true);
    ui::reset_buttons();
    ui::set_colour(ink);
    ui::print_centred("Network connection", (kX1 + kX2) / 2, kY1 + 36);
    ui::locate(l.connection.x1, l.connection.y1 - l.row_height - 2);
    ui::print("Connection");
    ui::frame(ui::FrameStyle::kSunken, l.connection.x1 - 4, l.connection.y1 - 4, l.connection.x2, l.connection.y2);
    ui::fill_rect(l.connection.x1, l.connection.y1, l.connection.x2 - 1, l.connection.y2 - 1, field);
    ui::set_colour(field_ink);
    ui::locate(l.connection.x1 + 4, l.connection.y1 + 2);
    ui::print(v.connections[static_cast<size_t>(v.connection)]);

    ui::set_colour(ink);
    ui::locate(l.sessions.x1, l.sessions.y1 - l.row_height - 2);
    ui::print("Sessions");
    ui::frame(ui::FrameStyle::kSunken, l.sessions.x1 - 4, l.sessions.y1 - 4, l.sessions.x2, l.sessions.y2);
    ui::fill_rect(l.sessions.x1, l.sessions.y1, l.sessions.x2 - 1, l.sessions.y2 - 1, field);
    for (int r = 0; r < kSessionRows && r < static_cast<int>(v.sessions.size()); ++r) {
      const int y = l.sessions.y1 + r * l.row_height;
      if (r == v.session) ui::fill_rect(l.sessions.x1, y, l.sessions.x2 - 1, y + l.row_height - 1, highlight);
      ui::set_colour(field_ink);
      ui::locate(l.sessions.x1 + 4, y);
      ui::print(v.sessions[static_cast<size_t>(r)]);
    }

    ui::set_colour(ink);
    ui::locate(l.name.x1, l.name.y1 - l.row_height - 2);
    ui::print("Session name");
    ui::frame(ui::FrameStyle::kSunken, l.name.x1 - 4, l.name.y1 - 4, l.name.x2, l.name.y2);
    ui::fill_rect(l.name.x1, l.name.y1, l.name.x2 - 1, l.name.y2 - 1, connection_chosen() ? field : sheet.colour(ui::scheme::kWindow));
    ui::set_colour(field_ink);
    ui::locate(l.name.x1 + 4, l.name.y1 + 2);
    ui::print(v.name + (connection_chosen() ? "_" : ""));
    seen_boxes = engine().message_boxes.size();

    auto button = [](const DialogRect& r, std::string_view label, bool enabled) {
      const int slot = ui::add_button(r.x1, r.y1, r.x2, r.y2, false);
      // A disabled button is still added, only with a dimmer label; the loop ignores its clicks
      // through host_enabled and join_enabled.
      ui::set_colour(ui::panel_sheet().colour(enabled ? ui::scheme::kButtonLabel : ui::scheme::kFieldFace));
      if (slot >= 0) ui::button_label(label, slot);
    };
    button(l.host, "Host", v.host_enabled);
    button(l.join, "Join", v.join_enabled);
    button(l.cancel, "Cancel", true);
  }

  bool host() {
    std::string error;
    // An empty name hosts as "Session".
    auto s = provider->host({v.name.empty() ? "Session" : v.name, "unknown", session::kDefaultPort}, &error);
    if (!s) {
      message_box(net_text::kHostFailed, {" OK "});
      return false;
    }
    open_session(std::move(s), true);
    return true;
  }

  bool join() {
    std::string error;
    // The player is the USER environment variable, or "unknown" when it is unset or empty.
    const std::string player = std::getenv("USER") && *std::getenv("USER") ? std::getenv("USER") : "unknown";
    // Requires v.session to index found; the loop calls join only with a session selected, and
    // search fills found and v.sessions together.
    auto s = provider->join({found[static_cast<size_t>(v.session)], player}, &error);
    if (!s) {
      message_box(net_text::kJoinFailed, {" OK "});
      return false;
    }
    open_session(std::move(s), false);
    return true;
  }
};

}  // namespace

// Stacks the connection field, the session list and the name field down from kY1 + 70, each with a
// label row above it, then three equal buttons with 20-pixel gaps. With left 120 and right 520, w
// = (400 - 40) / 3 = 120: Host 120..240, Join 260..380, Cancel 400..520.
DialogLayout connection_dialog_layout() {
  DialogLayout l;
  l.row_height = ui::line_height();
  const int left = kX1 + 24, right = kX2 - 24;
  int y = kY1 + 70;
  l.connection = {left, y, right, y + l.row_height + 4};
  y = l.connection.y2 + l.row_height + 16;
  l.sessions = {left, y, right, y + kSessionRows * l.row_height};
  y = l.sessions.y2 + l.row_height + 16;
  l.name = {left, y, right, y + l.row_height + 4};
  y = l.name.y2 + 20;
  const int w = (right - left - 40) / 3;
  l.host = {left, y, left + w, y + 28};
  l.join = {left + w + 20, y, left + 2 * w + 20, y + 28};
  l.cancel = {left + 2 * w + 40, y, right, y + 28};
  return l;
}

const DialogView& connection_dialog_view() { return g_view; }

// Returns false at once when there is no provider or no one can answer.
bool connection_dialog() {
  Dialog d;
  g_view = DialogView{};
  d.provider = provider();
  if (!d.provider) return false;
  d.v.connections.push_back(kSelectConnection);
  for (const session::Connection& c : d.provider->connections()) d.v.connections.push_back(c.label);
  // The default session name is the computer name, cut to kSessionNameLimit.
  d.v.name = computer_name().substr(0, kSessionNameLimit);
  const ui::Driver how = ui::driver();
  // Nobody can answer: the dialog is cancelled at once.
  if (how == ui::Driver::kNoScript) return false;
  ui::flush_input();
  ui::wait_release();
  const DialogLayout l = connection_dialog_layout();
  bool connected = false;
  bool done = false;
  // Starts from the buttons already held, so a press still down when the dialog opens is not a
  // click.
  int last_buttons = engine().input.mouse.buttons;
  std::optional<DialogView> drawn;
  while (!done) {
    d.v.host_enabled = d.connection_chosen();
    d.v.join_enabled = !d.v.sessions.empty();
    // Redrawn only when something changed: the panel waits for the mouse
    // buttons to be released whenever it is drawn.
    if (!drawn || !(*drawn == d.v) || box_shown()) {
      d.draw();
      drawn = d.v;
    } else {
      // Nothing changed: the picture already drawn is shown again.
      ui::present();
    }
    const ui::KeyEvent k = ui::poll_pass();
    const int buttons = engine().input.mouse.buttons;
    // A click is the left button going down since the previous pass.
    const bool click = (buttons & 1) && !(last_buttons & 1);
    last_buttons = buttons;
    const ui::CanvasPoint p = ui::pointer();
    const int hit = click ? ui::hit_test() : -1;

    enum class Act { kNone, kHost, kJoin, kCancel } act = Act::kNone;
    switch (k.scan_code) {
      case key::kLeft: d.choose_connection(d.v.connection - 1); break;
      case key::kRight: d.choose_connection(d.v.connection + 1); break;
      case key::kUp: if (d.v.session > 0) --d.v.session; break;
      case key::kDown: if (d.v.session + 1 < static_cast<int>(d.v.sessions.size())) ++d.v.session; break;
      case key::kBackspace: if (d.connection_chosen() && !d.v.name.empty()) d.v.name.pop_back(); break;
      // Enter asks to host; the request is dropped unless a connection is chosen.
      case key::kEnter: act = Act::kHost; break;
      case key::kEsc: act = Act::kCancel; break;
      default:
        // Text is added only after a connection is chosen, while the name is under
        // kSessionNameLimit, and only when its first byte is not a control character.
        if (d.connection_chosen() && !k.typed.empty() && static_cast<uint8_t>(k.typed[0]) >= ' ' &&
            d.v.name.size() < kSessionNameLimit)
          d.v.name += k.typed;
    }
    if (click) {
      if (hit == ui::kHitCloseBox || inside(l.cancel, p)) act = Act::kCancel;
      else if (inside(l.host, p)) act = Act::kHost;
      else if (inside(l.join, p)) act = Act::kJoin;
      else if (inside(l.connection, p)) d.choose_connection((d.v.connection + 1) % static_cast<int>(d.v.connections.size()));
      else if (inside(l.sessions, p)) {
        // Row from the pointer's height; the max guards a zero row height.
        const int row = (p.y - l.sessions.y1) / std::max(1, l.row_height);
        if (row < static_cast<int>(d.v.sessions.size())) d.v.session = row;
      }
    }
    if (act == Act::kCancel) done = true;
    // A failed host or join leaves done false, so the dialog stays open after its message box.
    if (act == Act::kHost && d.v.host_enabled) done = connected = d.host();
    if (act == Act::kJoin && d.v.join_enabled && d.v.session >= 0) done = connected = d.join();
    // Searches again on the clock while a connection is chosen and the last answer did not stop
    // searching.
    if (!done && d.searching && engine().clock->now() >= d.next_search) d.search();
    // A script that ran out cannot close the dialog, so the job is ended, naming the dialog it
    // waited in.
    if (!done && how == ui::Driver::kScript && ui::script_ended()) ui::end_job_waiting("the dialog \"Network connection\"");
    ui::idle();
  }
  // Clears the screen and drops pending keys and held buttons, so the key or click that closed the
  // dialog reaches nothing after it.
  ui::clear();
  ui::blank_screen();
  ui::flush_input();
  ui::wait_release();
  return connected;
}

}  // namespace vexor::net
