// The one-line text prompt.
#include <string>
#include <vector>

#include "core/engine_state.h"
#include "ui/boxes.h"
#include "ui/buttons.h"
#include "ui/canvas.h"
#include "ui/frames.h"
#include "ui/panel_sheet.h"
#include "ui/polling.h"
#include "ui/present.h"
#include "ui/text.h"

namespace vexor::ui {

namespace {

namespace key {
// Keyboard scan codes the prompt reacts to; the typed character arrives separately in `k.typed`.
constexpr int kEsc = 1, kBackspace = 14, kEnter = 28, kHome = 71, kLeft = 75, kRight = 77, kEnd = 79, kDelete = 83;
}

// True for a pass with no key (scan 0) and for each editing key, so only other keys append
// `k.typed` to the text.
bool inserts_nothing(int scan) {
  using namespace key;
  return scan == 0 || scan == kEsc || scan == kBackspace || scan == kEnter || scan == kHome || scan == kLeft ||
         scan == kRight || scan == kEnd || scan == kDelete;
}

// The field's state: the text is split at the caret into `left` and `right`, so every edit moves
// characters across that split.
struct Prompt {
  int x = 0, width = 0, avg = 0;
  int u = 0, m = 0, t = 0;  // text start, field top, field bottom (the caret row)
  uint8_t background = 0, ink = 0;
  std::string left, right;

  void draw_text() const {
    fill_rect(x + 12, m, x + width - 12, t, background);
    set_colour(ink);
    locate(u, m + 1);
    print(left + right);
  }
  // Clears the caret row, then underlines the character right of the caret, or a space's width
  // when the caret is at the end.
  void draw_caret() const {
    fill_rect(u, t, x + width - 16, t, background);
    const std::string under = right.empty() ? std::string(" ") : right.substr(0, 1);
    const int from = u + text_width(left);
    line(from, t, from + text_width(under), t, ink);
  }
};

}  // namespace

// Blocks until Enter, Esc, a right click or the close box; the text comes back in every case, and
// only `confirmed` tells Enter apart.
std::string input_box(int minimum_width, std::string_view text, std::string_view prompt, bool* confirmed) {
  // Without a script nobody can answer, so the loop below never runs and the start text counts as
  // confirmed.
  if (confirmed) *confirmed = driver() == Driver::kNoScript;
  flush_input();
  wait_release();
  const std::vector<std::string> lines = split_lines(wrap(prompt));
  const PanelSheet& sheet = panel_sheet();
  Prompt b;
  b.background = sheet.colour(scheme::kInputBackground);
  b.ink = sheet.colour(scheme::kInputText);
  set_colour(b.ink);
  clear();
  b.width = minimum_width;
  for (const std::string& l : lines)
    if (text_width(l) > b.width) b.width = text_width(l) + 64;
  b.avg = text_width("Mm0wW") / 5;
  // h is half a line; prompt lines sit 2h apart above `base`, and the field spans base+5h to
  // base+7h, with the caret drawn on its bottom row.
  const int h = line_height() / 2, n = static_cast<int>(lines.size());
  b.x = (kCanvasWidth - b.width) / 2;
  const int base = (kCanvasHeight - 8 * h) / 2;
  window(b.x, base - 2 * h * n - 16, b.x + b.width, base + 8 * h, true);
  reset_buttons();
  set_colour(sheet.colour(scheme::kMessageText));
  for (int j = 0; j < n; ++j) print_centred(lines[j], b.x + b.width / 2, base - 2 * h * n + 30 + 2 * h * j);
  b.m = base + 5 * h;
  b.t = base + 7 * h;
  frame(FrameStyle::kSunken, b.x + 8, b.m - 4, b.x + b.width - 12, b.t);
  b.u = b.x + 16;
  b.left = std::string(text);
  b.draw_text();
  b.draw_caret();
  present_no_pointer();

  const Driver how = driver();
  while (how != Driver::kNoScript) {
    const KeyEvent k = poll_pass();
    const int hit = hit_test();
    const int mouse = engine().input.mouse.buttons;
    const CanvasPoint p = pointer();
    // A left click inside the field moves the caret: `cut` counts the characters whose prefix fits
    // left of the pointer, so with 8-pixel characters a click 20 pixels in gives cut 2.
    if (mouse == 1 && b.u < p.x && p.x < b.x + b.width - 16) {
      std::string all = b.left + b.right;
      size_t cut = 0;
      while (cut < all.size() && text_width(std::string_view(all).substr(0, cut + 1)) <= p.x - b.u) ++cut;
      b.left = all.substr(0, cut);
      b.right = all.substr(cut);
    }
    switch (k.scan_code) {
      case key::kBackspace:
        if (!b.left.empty()) b.left.pop_back();
        break;
      case key::kDelete:
        if (!b.right.empty()) b.right.erase(0, 1);
        break;
      case key::kHome:
        b.right = b.left + b.right;
        b.left.clear();
        break;
      case key::kEnd:
        b.left += b.right;
        b.right.clear();
        break;
      case key::kLeft:
        if (!b.left.empty()) {
          b.right.insert(0, 1, b.left.back());
          b.left.pop_back();
        }
        break;
      case key::kRight:
        if (!b.right.empty()) {
          b.left += b.right[0];
          b.right.erase(0, 1);
        }
        break;
      default:
        break;
    }
    // A character is appended only while the text stays narrower than the field less one average
    // character and 32 pixels.
    if (!inserts_nothing(k.scan_code) && text_width(b.left + b.right) < b.width - b.avg - 32) b.left += k.typed;
    // The text is redrawn only when a key came, while the caret is redrawn every pass because a
    // click can move it.
    if (k.scan_code != 0) b.draw_text();
    b.draw_caret();
    present();
    if (k.scan_code == key::kEnter && confirmed) *confirmed = true;
    // Esc, a right click or the close box leaves `confirmed` as it was: false unless Enter set it.
    if ((mouse & 2) || k.scan_code == key::kEnter || k.scan_code == key::kEsc || ((mouse & 1) && hit == kHitCloseBox))
      break;
    // A script that runs out while the prompt waits ends the job rather than leaving the loop
    // spinning.
    if (how == Driver::kScript && script_ended()) end_job_waiting("the prompt \"" + std::string(prompt) + "\"");
    idle();
  }
  clear();
  blank_screen();
  flush_input();
  wait_release();
  return b.left + b.right;
}

}  // namespace vexor::ui
