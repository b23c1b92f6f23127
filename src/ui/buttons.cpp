/*
 * Keeps a fixed table of 50 button and field rectangles, draws them into the canvas and maps the
 * pointer onto them. add_button claims the first free slot and draws it, and button_label centres
 * text on a button. hit_test reports which slot, or the close box, lies under the pointer.
 * edit_field applies one key or click to a field, redraws it and carries the caret inside the
 * returned string as '|'. reset_buttons empties the table, so slot numbers stay meaningful only
 * until the next reset.
 */
#include "ui/buttons.h"

#include "core/engine_state.h"
#include "core/input_poll.h"
#include "core/input_state.h"
#include "core/input_waits.h"
#include "ui/bitmap_font.h"
#include "ui/canvas.h"
#include "ui/frames.h"
#include "ui/panel_sheet.h"
#include "ui/polling.h"
#include "ui/present.h"
#include "ui/text.h"

namespace vexor::ui {

namespace {

// Scan codes that insert nothing into a field.
bool is_control_key(int scan) {
  return scan == 1 || scan == 14 || scan == 28 || (scan >= 59 && scan <= 68) || (scan >= 71 && scan <= 73) ||
         scan == 75 || scan == 77 || (scan >= 79 && scan <= 81) || scan == 83;
}

// The longest prefix of `text` no wider than `limit`.
size_t prefix_within(const std::string& text, int limit) {
  // The prefix grows one character at a time while its width fits. The cost is quadratic in the
  // text length, and the result is 0 for empty text or a limit below the first character's width.
  size_t n = 0;
  while (n < text.size() && text_width(std::string_view(text).substr(0, n + 1)) <= limit) ++n;
  return n;
}

}  // namespace

ButtonTable& buttons() {
  static ButtonTable table;
  return table;
}

void reset_buttons() { buttons() = ButtonTable{}; }

int add_button(int x1, int y1, int x2, int y2, bool field) {
  ButtonTable& t = buttons();
  for (int i = 0; i < kButtonSlots; ++i) {
    ButtonSlot& s = t.slots[i];
    if (!s.free()) continue;
    const PanelSheet& sheet = panel_sheet();
    // The face and frame stop 4 pixels short of x2 and y2, but the stored rectangle keeps the full
    // corners, so clicks in that margin still hit the slot.
    fill_rect(x1, y1, x2 - 4, y2 - 4, sheet.colour(field ? scheme::kFieldFace : scheme::kButtonFace));
    frame(field ? FrameStyle::kSunken : FrameStyle::kRaised, x1, y1, x2 - 4, y2 - 4);
    // Bit 15 of x1 marks a field, so only 15 bits of the left edge are kept; left() strips the
    // mark again.
    s.x1 = static_cast<uint16_t>((x1 & 0x7FFF) | (field ? kFieldBit : 0));
    s.y1 = static_cast<uint16_t>(y1);
    s.x2 = static_cast<uint16_t>(x2);
    s.y2 = static_cast<uint16_t>(y2);
    // used starts at -1 after a reset and rises by one for each added slot.
    ++t.used;
    return i;
  }
  return -1;
}

void button_label(std::string_view text, int slot) {
  if (slot < 0 || slot >= kButtonSlots) return;
  const ButtonSlot& s = buttons().slots[slot];
  if (s.free() || s.field()) return;
  const BitmapFont& f = current_font();
  const int x1 = s.left(), y1 = static_cast<int16_t>(s.y1);
  const int x2 = static_cast<int16_t>(s.x2), y2 = static_cast<int16_t>(s.y2);
  // The text is centred and then shifted right by half of the letter spacing plus one. A slot from
  // 100 to 180 with text 40 wide and spacing 2 puts the pen at 121.
  const int x = x1 + ((x2 - x1) - text_width(text)) / 2 + (f.spacing + 1) / 2;
  // Fixed-cell fonts are centred as if 7 rows tall; proportional fonts are centred by their glyph
  // height.
  const int y = f.width_mode == font_file::kFixedCells ? y1 + ((y2 - y1) - 7) / 2
                                                      : y1 + ((y2 - y1 + 1) - f.height + 1) / 2;
  locate(x, y);
  print(text);
}

int hit_test() {
  const CanvasPoint p = pointer();
  const TitleBoxes& boxes = title_boxes();
  auto within = [&](int x1, int y1, int x2, int y2) { return x1 <= p.x && p.x <= x2 && y1 <= p.y && p.y <= y2; };
  // The close box takes priority over every slot and needs no mouse button held.
  if (boxes.closable && within(boxes.close_x1, boxes.close_y1, boxes.close_x2, boxes.close_y2)) return kHitCloseBox;
  // A left press on the minimise box is handled here: it waits for the release and for
  // minimise_and_wait, then reports no hit.
  if ((engine().input.mouse.buttons & 1) &&
      within(boxes.minimise_x1(), boxes.close_y1, boxes.minimise_x2(), boxes.close_y2)) {
    wait_mouse_release();
    minimise_and_wait();
    return -1;
  }
  const ButtonTable& t = buttons();
  // Where slots overlap, the lowest-numbered occupied slot whose inclusive rectangle holds the
  // pointer wins.
  for (int i = 0; i < kButtonSlots; ++i) {
    const ButtonSlot& s = t.slots[i];
    if (s.free()) continue;
    if (within(s.left(), static_cast<int16_t>(s.y1), static_cast<int16_t>(s.x2), static_cast<int16_t>(s.y2))) return i;
  }
  return -1;
}

std::string edit_field(std::string_view value, const KeyEvent* key, int slot) {
  const size_t bar = value.find('|');
  // With no '|' in value, the whole text lies left of the caret.
  std::string left(value.substr(0, bar)), right(bar == std::string_view::npos ? "" : value.substr(bar + 1));
  if (slot < 0 || slot >= kButtonSlots || !buttons().slots[slot].field() || buttons().slots[slot].free())
    return left + '|' + right;
  // With Ctrl or Alt held, nothing is edited or redrawn, and the value comes back unchanged.
  if (modifier_poll() & (kCtrlBit | kAltBit)) return left + '|' + right;
  const ButtonSlot& s = buttons().slots[slot];
  const int x1 = s.left(), y1 = static_cast<int16_t>(s.y1);
  const int x2 = static_cast<int16_t>(s.x2), y2 = static_cast<int16_t>(s.y2);
  const CanvasPoint p = pointer();
  // A left press inside the field's inner area moves the caret to the last character boundary left
  // of the pointer, measured from the text origin x1 + 4.
  if ((engine().input.mouse.buttons & 1) && p.x > x1 + 4 && p.x < x2 - 4 && p.y > y1 + 2 && p.y < y2 - 2) {
    std::string all = left + right;
    const size_t n = prefix_within(all, p.x - (x1 + 4));
    left = all.substr(0, n);
    right = all.substr(n);
  }
  // A key that types '|' is dropped entirely, so the caret marker can never enter the text.
  if (key && key->scan_code != 0 && key->typed != "|") {
    const int scan = key->scan_code;
    // Each scan code edits the two halves: 14 drops the character before the caret and 83 the one
    // after. 71 and 79 move the caret to the start or end, and 75 and 77 move it by one character.
    if (scan == 14 && !left.empty()) {
      left.pop_back();
    } else if (scan == 83 && key->typed != "." && !right.empty()) {
      right.erase(0, 1);
    } else if (scan == 71) {
      right = left + right;
      left.clear();
    } else if (scan == 79) {
      left += right;
      right.clear();
    } else if (scan == 75 && !left.empty()) {
      right.insert(0, 1, left.back());
      left.pop_back();
    } else if (scan == 77 && !right.empty()) {
      left += right[0];
      right.erase(0, 1);
    }
    // Typed text is inserted only if its key is not a control scan code (a typed '.' always
    // counts), and only while the whole line still fits the field. With x1 = 100 and x2 = 300 the
    // line may be 193 pixels wide.
    if ((key->typed == "." || !is_control_key(scan)) && !key->typed.empty() && key->typed[0] != 0 &&
        text_width(left + key->typed + right) <= (x2 - 2) - (x1 + 4) - 1)
      left += key->typed;
  }
  const int text_y = y1 + (y2 - 2 - y1 - line_height() - 2) / 2 + 3;
  fill_rect(x1 + 2, y1 + 4, x2 - 4, y2 - 4, 210);
  locate(x1 + 4, text_y);
  print(left + right);
  // The caret is a vertical line placed 3 pixels right of the field's left edge plus the width of
  // the text before it.
  const int caret_x = x1 + text_width(left) + 3;
  line(caret_x, text_y, caret_x, text_y + line_height(), panel_sheet().colour(scheme::kButtonLabel));
  return left + '|' + right;
}

}  // namespace vexor::ui
