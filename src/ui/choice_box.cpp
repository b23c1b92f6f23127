// The message box with two buttons, and the status box.
#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "core/engine_state.h"
#include "core/input_poll.h"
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

// Enter is recognised by its typed carriage return, Delete by its scan code.
constexpr int kEnterCharacter = '\r';
constexpr int kDeleteScanCode = 83;
constexpr int kStatusHeight = 150;

int widest(const std::vector<std::string>& lines) {
  int w = 0;
  for (const std::string& l : lines) w = std::max(w, text_width(l));
  return w;
}

void status_box(std::string_view text) {
  // Wrapped text of several lines gets a box sized to its widest line. A single line gets a fixed
  // box 150 pixels tall and one and a half times the text width; 200-pixel text gives a 300-wide
  // box at (170, 165).
  const std::vector<std::string> lines = split_lines(wrap(text));
  const int n = static_cast<int>(lines.size());
  // The box stays drawn when this returns; only remove_status_box shows the pointer again and
  // blanks the screen.
  canvas().pointer_hidden = true;
  clear();
  const uint8_t ink = panel_sheet().colour(scheme::kMessageText);
  if (n > 1) {
    const int a = widest(lines), d = line_height();
    // The box is the widest line plus 32 wide and n + 3 line pitches tall, centred on the canvas,
    // with its frame starting 16 pixels above y.
    const int x = (kCanvasWidth - a - 32) / 2, h = (d + 2) * (n + 3), y = (kCanvasHeight - h) / 2;
    window(x, y - 16, x + a + 32, y + h, false);
    set_colour(ink);
    for (int j = 0; j < n; ++j) print_centred(lines[j], x + (a + 32) / 2, y + d + (d + 2) / 2 + 4 + j * (d + 2));
  } else {
    const int tw = text_width(text), w = tw + tw / 2;
    const int x = (kCanvasWidth - w) / 2, y = (kCanvasHeight - kStatusHeight) / 2;
    window(x, y, x + w, y + kStatusHeight, false);
    set_colour(ink);
    paragraph(text, x + 8, y + 24, x + w - 8, y + 134);
  }
  present_no_pointer();
}

void remove_status_box() {
  canvas().pointer_hidden = false;
  clear();
  blank_screen();
}

// Draws the question; the buttons take slots 0, 1 (and 2), left to right.
// Two buttons stand at the box's edges; a third, or a single one, sits in
// the middle.
void draw_question(std::string_view text, std::span<const std::string_view> labels) {
  const std::vector<std::string> lines = split_lines(wrap(text));
  const int n = static_cast<int>(lines.size());
  std::vector<int> widths;
  int all = 0;
  for (std::string_view l : labels) {
    // Each label width is rounded down to a multiple of 4 and then grown by 4, so 37 becomes 40.
    widths.push_back((text_width(l) & ~3) + 4);
    all += widths.back();
  }
  const int room = labels.size() > 2 ? 96 : 64;
  int inner = (widest(lines) & ~3) + 4;
  // The inner width grows by 4 at least once, then in steps of 4 until it exceeds the labels plus
  // 64 pixels of room (96 for three buttons). A widest line of 150 gives 152; labels of 40 + 40
  // need more than 144, so inner stops at 156 and W is 188.
  do inner += 4;
  while (inner <= all + room);
  const int W = inner + 32;
  const int p = line_height() + 6, H = p * (n + 4);
  // Halving and then doubling keeps the left and top edges even: W = 188 puts X at 226.
  const int X = ((kCanvasWidth - W) / 4) * 2, Y = ((kCanvasHeight - H) / 4) * 2;
  clear();
  // Resetting before adding means the labels land in slots 0, 1 and 2 in order, which ask relies
  // on to turn a slot number into an answer.
  reset_buttons();
  window(X, Y - 16, X + W, Y + H, false);
  const int top = Y + p * (n + 2), bottom = Y + p * (n + 3);
  const int w1 = widths.front(), w2 = widths.back();
  const int mid = X + W / 2;
  std::vector<int> slots;
  if (labels.size() == 1) {
    const int half = (w1 + 12) / 2;
    slots.push_back(add_button(mid - half, top, mid + half, bottom, false));
  } else {
    slots.push_back(add_button(X + 12, top, X + w1 + 24, bottom, false));
    if (labels.size() > 2) {
      const int half = (widths[1] + 12) / 2;
      slots.push_back(add_button(mid - half, top, mid + half, bottom, false));
    }
    slots.push_back(add_button(X + W - w2 - 28, top, X + W - 16, bottom, false));
  }
  const PanelSheet& sheet = panel_sheet();
  set_colour(sheet.colour(scheme::kButtonLabel));
  for (size_t i = 0; i < labels.size(); ++i) button_label(labels[i], slots[i]);
  set_colour(sheet.colour(scheme::kMessageText));
  for (int j = 0; j < n; ++j) print_centred(lines[j], X + W / 2, Y + p / 2 + p + 2 + j * p);
}

int ask(std::string_view text, int count, const ButtonKeys& keys) {
  const Driver how = driver();
  // Without a script driver nobody can answer, so the Enter answer is returned at once. A script's
  // answer is used only when it names an existing button; otherwise the box waits for input as
  // usual.
  if (how == Driver::kNoScript) return keys.enter;
  if (how == Driver::kScript)
    if (auto answer = engine().window->next_box_answer(); answer && *answer >= 1 && *answer <= count) return *answer;
  // Waiting for release and flushing keeps the press or key that opened the box from answering it.
  wait_release();
  flush_input();
  for (;;) {
    const KeyEvent key = poll_pass();
    const int hit = hit_test();
    const int mouse = engine().input.mouse.buttons;
    present();
    // Checks run in this order: a click on a button, then Enter, Delete and Esc. A key whose
    // answer is 0 does nothing and the loop goes on. The close-box value and -1 from hit_test both
    // fail hit < count.
    if (mouse != 0 && hit >= 0 && hit < count) return hit + 1;
    if (!key.typed.empty() && key.typed[0] == kEnterCharacter) return keys.enter;
    if (key.scan_code == kDeleteScanCode && keys.del) return keys.del;
    if (key.scan_code == kEscScanCode && keys.esc) return keys.esc;
    // If the script runs out while the box is waiting, the wait is handed to end_job_waiting with
    // the box's text.
    if (how == Driver::kScript && script_ended()) end_job_waiting("the box \"" + std::string(text) + "\"");
    idle();
  }
}

}  // namespace

int choice_box(std::string_view text, std::string_view button1, std::string_view button2) {
  if (button1.empty() && button2.empty()) {
    if (text.empty())
      remove_status_box();
    else
      status_box(text);
    return 0;
  }
  // Any non-empty label produces a two-button question, even when the other label is empty.
  const std::string_view labels[] = {button1, button2};
  return button_box(text, labels, ButtonKeys{});
}

int button_box(std::string_view text, std::span<const std::string_view> labels, const ButtonKeys& keys) {
  // With no labels or more than three, nothing is drawn and 0 is returned.
  if (labels.empty() || labels.size() > 3) return 0;
  draw_question(text, labels);
  present_no_pointer();
  const int answer = ask(text, static_cast<int>(labels.size()), keys);
  clear();
  blank_screen();
  // Clearing, blanking and flushing after the answer keeps the closing click or key from reaching
  // the next screen.
  wait_release();
  flush_input();
  return answer;
}

}  // namespace vexor::ui
