// The button table: 50 slots of raised buttons and sunken fields, their
// labels, hit testing against the pointer, and in-place field editing.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace vexor::ui {

inline constexpr int kButtonSlots = 50;
inline constexpr int kHitCloseBox = 0x7FFFFFFF;
inline constexpr uint16_t kFieldBit = 0x8000;

struct ButtonSlot {
  uint16_t x1 = 0xFFFF, y1 = 0xFFFF, x2 = 0, y2 = 0;  // x1 bit 15: field style
  bool free() const { return x1 == 0xFFFF && y1 == 0xFFFF; }
  bool field() const { return x1 & kFieldBit; }
  int left() const { return static_cast<int16_t>(x1 & ~kFieldBit); }
};

struct ButtonTable {
  std::array<ButtonSlot, kButtonSlots> slots{};
  int used = -1;
};
ButtonTable& buttons();

void reset_buttons();
// Draws the button (raised) or field (sunken) and registers it; the slot
// number, or -1 when all 50 slots are taken.
int add_button(int x1, int y1, int x2, int y2, bool field);
// The text centred on a raised slot in the current colour.
void button_label(std::string_view text, int slot);
// The slot under the pointer, kHitCloseBox over the close box of a closable
// window, or -1.
int hit_test();

// One key read from the key queue: the typed text (empty for none) and the scan code.
struct KeyEvent {
  std::string typed;
  int scan_code = 0;
};

// One editing step of a field slot. `value` is the text left of the caret,
// '|', the text right of it; `key` is the pending key or null. Returns the
// new value in the same form and redraws the field.
std::string edit_field(std::string_view value, const KeyEvent* key, int slot);

}  // namespace vexor::ui
