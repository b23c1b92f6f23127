/*
 * Shows one folder's entries in a scrolled list and returns the folder plus the chosen file name,
 * or an empty text on Esc or the close box. Browser holds the layout, folder, mask and the rows
 * from list_folder; every folder change calls load, which keeps the old rows on failure while the
 * caller puts the old folder back. Each pass polls once, then handles type-ahead, "..", the root
 * buttons, the scroll bar and row clicks in that order, and redraws the list only when something
 * changed.
 */
#include "ui/list_browser.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "core/engine_state.h"
#include "ui/buttons.h"
#include "ui/canvas.h"
#include "ui/dir_listing.h"
#include "ui/frames.h"
#include "ui/panel_sheet.h"
#include "ui/polling.h"
#include "ui/present.h"
#include "ui/text.h"

namespace vexor::ui {

namespace {

constexpr int kEsc = 1, kBackspace = 14;
// Labels of root buttons 1..3, matching browser_root(0..2): working folder, home and '/'.
constexpr const char* kRootLabels[kRootCount] = {".", "~", "/"};

// Turns backslashes into slashes, ensures a trailing slash and collapses doubled slashes, so
// "a\\b" becomes "a/b/" and an empty folder becomes "/".
std::string with_slash(std::string folder) {
  for (char& c : folder)
    if (c == '\\') c = '/';
  if (folder.empty() || folder.back() != '/') folder += '/';
  for (size_t at; (at = folder.find("//")) != std::string::npos;) folder.erase(at, 1);
  return folder;
}

// A row with text but no name, so clicking it chooses nothing.
DirEntry note_row(std::string_view text) {
  DirEntry e;
  e.text = std::string(text);
  return e;
}

// Drops the last folder of a slash-ended path: for "/a/b/" the search starts at index 3, finds the
// slash at 2 and gives "/a/"; "/" and a path with no earlier slash come back unchanged.
std::string parent_of(const std::string& folder) {
  if (folder.size() <= 1) return folder;
  const size_t cut = folder.rfind('/', folder.size() - 2);
  return cut == std::string::npos ? folder : folder.substr(0, cut + 1);
}

struct Browser {
  ListBrowserLayout l = list_browser_layout();
  std::string folder, mask;
  // The listing's entries, then a row saying the list was cut, or the one
  // row saying the folder holds nothing: rows without a name choose nothing.
  std::vector<DirEntry> entries;
  int top = 0;  // first entry shown
  // Button ids from add_button, compared with hit_test: slot 0 is "..", slots 1..3 the roots.
  int slots[1 + kRootCount] = {};

  // The largest `top` that still fills all 20 rows; 0 when every row fits.
  int last_top() const { return std::max(0, static_cast<int>(entries.size()) - kBrowserRows); }
  // False, with the old rows kept, when the folder cannot be listed; on success scrolling restarts
  // at the top.
  bool load() {
    auto listed = list_folder(folder, mask);
    if (!listed) return false;
    entries = std::move(listed->entries);
    if (listed->truncated) entries.push_back(note_row(kListTruncated));
    if (entries.empty()) entries.push_back(note_row("(No files found)"));
    top = 0;
    return true;
  }
  // Thumb offset in proportion to `top`: with 40 rows (span 20), list_h 320 and top 10 it is
  // list_y + 314 * 10 / 20 = list_y + 157.
  int thumb_y() const {
    const int span = static_cast<int>(entries.size()) - kBrowserRows;
    return l.list_y + (span > 0 ? (l.list_h - kThumbHeight) * top / span : 0);
  }

  void draw_frame_and_buttons() {
    clear();
    reset_buttons();
    window(l.window_x1, l.window_y1, l.window_x2, l.window_y2, true);
    frame(FrameStyle::kSunken, l.list_x - 4, l.list_y - 4, l.bar_x + 12, l.list_y + l.list_h);
    const PanelSheet& sheet = panel_sheet();
    for (int i = 0; i <= kRootCount; ++i) {
      slots[i] = add_button(l.buttons_x, l.button_y(i), l.buttons_x + 32, l.button_y(i) + l.row + 4, false);
      set_colour(sheet.colour(scheme::kButtonLabel));
      button_label(i == 0 ? ".." : kRootLabels[i - 1], slots[i]);
    }
  }

  void draw_list() {
    const PanelSheet& sheet = panel_sheet();
    const uint8_t background = sheet.colour(scheme::kInputBackground);
    const uint8_t ink = sheet.colour(scheme::kInputText);
    fill_rect(l.window_x1 + 8, l.window_y1 + 28, l.window_x2 - 12, l.list_y - 6, sheet.colour(scheme::kWindow));
    set_colour(ink);
    print_centred("Click any file name to confirm", (l.window_x1 + l.window_x2) / 2, l.window_y1 + 36);
    print_centred(folder, (l.window_x1 + l.window_x2) / 2, l.window_y1 + 36 + line_height());
    fill_rect(l.list_x, l.list_y, l.list_x + l.list_w - 1, l.list_y + l.list_h - 1, background);
    for (int i = 0; i < kBrowserRows && top + i < static_cast<int>(entries.size()); ++i) {
      const DirEntry& e = entries[top + i];
      const std::string shown = e.name.empty() ? e.text : (e.folder ? std::string(kDirPrefix) : "") + shown_name(e);
      // A long name stops short of its size, or of the list's right edge.
      const std::string digits = e.size ? std::to_string(e.size) : "";
      // Sizes are right-aligned to end 40 average characters from the list's left edge.
      const int size_x = l.list_x + 40 * l.avg - text_width(digits);
      const int room = (e.size ? size_x - 2 * l.avg : l.list_x + l.list_w - 2) - (l.list_x + 2);
      locate(l.list_x + 2, l.row_y(i));
      print(clip_to_width(shown, room));
      if (e.size) {
        locate(size_x, l.row_y(i));
        print(digits);
      }
    }
    fill_rect(l.bar_x, l.list_y, l.bar_x + 11, l.list_y + l.list_h - 1, sheet.colour(scheme::kFieldFace));
    fill_rect(l.bar_x + 1, thumb_y(), l.bar_x + 10, thumb_y() + kThumbHeight - 1, sheet.colour(scheme::kBrowserHighlight));
  }

  void show_not_ready() {
    set_colour(panel_sheet().colour(scheme::kMessageText));
    print_centred("Device not ready!", kCanvasWidth / 2, kCanvasHeight / 2);
  }
};

}  // namespace

// Everything follows from the font: the list is 50 average characters wide, at most 480 pixels,
// and the window adds 100 pixels across and three rows plus 56 down, centred and kept below the
// canvas top.
ListBrowserLayout list_browser_layout() {
  ListBrowserLayout l;
  l.avg = text_width("Mm0wW") / 5;
  l.row = 2 * (line_height() / 2);
  l.list_w = std::min(50 * l.avg, 480);
  l.list_h = kBrowserRows * l.row;
  const int width = l.list_w + 100, height = l.list_h + 3 * l.row + 56;
  l.window_x1 = (kCanvasWidth - width) / 2;
  l.window_y1 = std::max(0, (kCanvasHeight - height) / 2);
  l.window_x2 = l.window_x1 + width;
  l.window_y2 = l.window_y1 + height;
  l.buttons_x = l.window_x1 + 12;
  l.list_x = l.buttons_x + 48;
  l.list_y = l.window_y1 + 36 + 2 * l.row + 8;
  l.bar_x = l.list_x + l.list_w + 2;
  return l;
}

// Root 1 is $HOME when it is set and root 2 is '/'; root 0, and root 1 without HOME, give the
// working folder or "./".
std::string browser_root(int i) {
  if (i == 1)
    if (const char* home = std::getenv("HOME")) return with_slash(home);
  if (i == 2) return "/";
  return engine().working_folder.empty() ? "./" : engine().working_folder;
}

std::string list_browser(std::string_view start_folder, std::string_view mask) {
  Browser b;
  b.folder = with_slash(std::string(start_folder));
  b.mask = std::string(mask);
  // An unlistable start folder falls back to the working folder, and then to a single note row.
  if (!b.load()) {
    b.folder = browser_root(0);
    if (!b.load()) b.entries = {note_row("(No files found)")};
  }
  b.draw_frame_and_buttons();
  b.draw_list();
  present_no_pointer();
  const Driver how = driver();
  std::string result;
  // Without a script the loop is skipped and the empty result returned.
  bool done = how == Driver::kNoScript;
  while (!done) {
    const KeyEvent k = poll_pass();
    const int hit = hit_test();
    const int mouse = engine().input.mouse.buttons;
    const CanvasPoint p = pointer();
    bool changed = false;
    if (k.scan_code == kEsc || ((mouse & 1) && hit == kHitCloseBox)) break;
    // Type-ahead: a lowercase letter scrolls to the first row whose text begins with it, clamped
    // to last_top.
    if (k.typed.size() == 1 && k.typed[0] >= 'a' && k.typed[0] <= 'z') {
      for (size_t i = 0; i < b.entries.size(); ++i)
        if (!b.entries[i].text.empty() && b.entries[i].text[0] == k.typed[0]) {
          b.top = std::min(static_cast<int>(i), b.last_top());
          changed = true;
          break;
        }
    }
    const bool up = k.scan_code == kBackspace || ((mouse & 1) && hit == b.slots[0]);
    // Backspace or ".." climbs only while the folder is longer than "/".
    if (up && b.folder.size() > 1) {
      const std::string keep = b.folder;
      b.folder = parent_of(b.folder);
      if (!b.load()) b.folder = keep;
      changed = true;
    }
    for (int r = 0; r < kRootCount; ++r)
      if ((mouse & 1) && hit == b.slots[r + 1]) {
        const std::string keep = b.folder;
        b.folder = browser_root(r);
        if (b.load()) {
          changed = true;
        } else {
          b.folder = keep;
          // A root that cannot be listed keeps the current folder and prints a message instead.
          b.show_not_ready();
        }
      }
    const ListBrowserLayout& l = b.l;
    const bool in_list_rows = p.y >= l.list_y && p.y < l.list_y + l.list_h;
    // A click above or below the thumb pages by 19 rows; a click on the thumb starts a drag.
    if ((mouse & 1) && in_list_rows && p.x >= l.bar_x && p.x <= l.bar_x + 11) {
      const int thumb = b.thumb_y();
      if (p.y < thumb) {
        b.top = std::max(0, b.top - kBrowserPage);
      } else if (p.y >= thumb + kThumbHeight) {
        b.top = std::min(b.last_top(), b.top + kBrowserPage);
      } else {
        // Dragging: the thumb follows the pointer while the button is held.
        while (engine().input.mouse.buttons & 1) {
          const int y = std::clamp(pointer().y, l.list_y, l.list_y + l.list_h - 4);
          // Maps pointer height to `top`: with last_top 30 and list_h 320, a pointer 158 pixels
          // down gives 30 * 158 / 316 = 15.
          b.top = std::clamp(b.last_top() * (y - l.list_y) / std::max(1, l.list_h - 4), 0, b.last_top());
          b.draw_list();
          present();
          if (how == Driver::kScript && script_ended()) break;
          poll_pass();
          idle();
        }
      }
      changed = true;
    } else if ((mouse & 1) && in_list_rows && p.x >= l.list_x && p.x < l.list_x + l.list_w) {
      // The row under the pointer; a folder row descends into that folder, a file row ends the
      // loop with its path.
      const int index = b.top + (p.y - l.list_y) / l.row;
      if (index >= static_cast<int>(b.entries.size())) {
        b.top = 0;
      } else if (const DirEntry& e = b.entries[index]; e.name.empty()) {
        // a note row: nothing to choose
      } else if (e.folder) {
        const std::string keep = b.folder;
        b.folder += e.name + "/";
        if (!b.load()) b.folder = keep;
      } else {
        result = b.folder + e.name;
        break;
      }
      changed = true;
    }
    if (changed) {
      b.draw_list();
      present();
      // Waiting for release keeps a held button from repeating the same action on the next pass.
      wait_release();
    } else {
      present();
    }
    if (how == Driver::kScript && script_ended()) end_job_waiting("the file browser");
    idle();
  }
  clear();
  blank_screen();
  wait_release();
  return result;
}

}  // namespace vexor::ui
