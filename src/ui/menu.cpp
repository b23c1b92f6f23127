/*
 * Lays out '|'-separated items as a centred column of buttons in a closable window and returns the
 * chosen item's number from 1, or 0. menu and list_menu share run_menu; the list form highlights
 * one item and lets Enter choose it. Each pass polls once and checks the mouse, the function keys,
 * Enter and then Esc or the close box.
 */
#include "ui/menu.h"

#include <vector>

#include "core/engine_state.h"
#include "ui/buttons.h"
#include "ui/canvas.h"
#include "ui/frames.h"
#include "ui/panel_sheet.h"
#include "ui/polling.h"
#include "ui/present.h"
#include "ui/text.h"

namespace vexor::ui {

namespace {
constexpr int kWidth = 500;
constexpr int kEsc = 1;
constexpr char kEnter = '\r';

// `list` turns the menu into a list whose item `selected` (from 0) stands
// highlighted and is what Enter, or a run without a person, chooses; 0 when
// it is outside the list.
int run_menu(std::string_view items, std::string_view title, bool list, int selected) {
  const std::vector<std::string> labels = split_lines(items);
  const int n = static_cast<int>(labels.size());
  clear();
  set_colour(panel_sheet().colour(scheme::kMenuLabel));
  const int h = line_height(), x = (kCanvasWidth - kWidth) / 2, height = n * (h + 9);
  const int y = (kCanvasHeight - height) / 2;
  window(x - 8, y - 32, x + kWidth + 8, y + height + 8, true);
  reset_buttons();
  for (int i = 0; i < n; ++i) {
    const int slot = add_button(x, y + i * (h + 9), x + kWidth, y + i * (h + 9) + h + 8, false);
    set_colour(panel_sheet().colour(list && i == selected ? scheme::kBrowserHighlight : scheme::kMenuLabel));
    button_label(labels[i], slot);
  }
  if (!title.empty()) {
    set_colour(255);
    // The window rounds its top down to a multiple of 4, so (y & ~3) - 32 is its top edge and the
    // title sits 13 pixels below it.
    print_centred(title, kCanvasWidth / 2, (y & ~3) - 32 + 13);
  }
  present_no_pointer();
  // The answer for Enter or a run without a person: item 1 for a plain menu, selected + 1 for a
  // list, or 0 when `selected` is outside the list.
  const int preset = list ? (selected >= 0 && selected < n ? selected + 1 : 0) : 1;
  const Driver how = driver();
  int chosen = how == Driver::kNoScript ? preset : 0;
  while (how != Driver::kNoScript) {
    const KeyEvent k = poll_pass();
    const int hit = hit_test();
    const int mouse = engine().input.mouse.buttons;
    present();
    int item = -1;
    // Only a plain left press (buttons exactly 1) picks the button under the pointer.
    if (mouse == 1 && hit >= 0 && hit < n) item = hit;
    // Scan codes 59..69 choose items 0..10 and 84..88 items 10..14, so code 86 gives item 12,
    // returned as 13 when the menu has that many items.
    if (k.scan_code >= 59 && k.scan_code <= 69) item = k.scan_code - 59;
    if (k.scan_code >= 84 && k.scan_code <= 88) item = k.scan_code - 74;
    if (item >= 0 && item < n) {
      chosen = item + 1;
      break;
    }
    if (list && !k.typed.empty() && k.typed[0] == kEnter) {
      chosen = preset;
      break;
    }
    if (k.scan_code == kEsc || ((mouse & 1) && hit == kHitCloseBox)) break;
    if (how == Driver::kScript && script_ended()) end_job_waiting("the menu");
    idle();
  }
  clear();
  blank_screen();
  wait_release();
  return chosen;
}

}  // namespace

int menu(std::string_view items, std::string_view title) { return run_menu(items, title, false, 0); }

int list_menu(std::string_view items, std::string_view title, int selected) {
  return run_menu(items, title, true, selected);
}

}  // namespace vexor::ui
