/*
 * Shows the canvas on the display. present_canvas saves the canvas pixels under the pointer into
 * the panel sheet's save-under area and stamps the pointer image onto the canvas. It then converts
 * the canvas into the display's back buffer through a pixel table built once, puts the saved
 * pixels back and flips. pointer_memory keeps the mouse position of the last drawn pointer, so
 * pointer_moved_since_drawn can compare it with the current input. The observer runs after each
 * presentation, and also when there is no display.
 */
#include "ui/present.h"

#include <algorithm>

#include "core/engine_state.h"
#include "core/presentation.h"
#include "ui/canvas.h"
#include "ui/panel_sheet.h"
#include "ui/pixel_table.h"

namespace vexor::ui {

namespace {

// Holds raw mouse coordinates rather than the canvas point, so the comparison in
// pointer_moved_since_drawn works on the same values the input holds.
struct PointerMemory {
  bool drawn = false;
  int mouse_x = 0, mouse_y = 0;  // display position it was drawn at
};
PointerMemory& pointer_memory() {
  static PointerMemory m;
  return m;
}

PresentObserver g_observer = nullptr;

// Our display surfaces are 5-6-5 in the 16-bit modes.
const PixelTable& table() {
  static const PixelTable t = build_pixel_table(PixelLayout{});
  return t;
}

void present_canvas(bool with_pointer) {
  EngineState& s = engine();
  if (!s.display) {
    if (g_observer) g_observer();
    return;
  }
  UiCanvas& c = canvas();
  PanelSheet& sheet = panel_sheet();
  const CanvasPoint at = pointer();
  const int size = sheet::kPointerSize;
  // The pointer image lives in the panel sheet, so without a loaded sheet the pointer is neither
  // saved, drawn nor restored.
  const bool draw = with_pointer && sheet.loaded;
  if (draw) {
    // Near the right or bottom edge the saved reads clamp to the last column or row, but the
    // restore loop below writes only in-bounds cells, so the duplicated edge pixels are never
    // written back.
    for (int row = 0; row < size; ++row)
      for (int col = 0; col < size; ++col)
        sheet.at(sheet::kSaveUnderLeft + col, sheet::kPointerTop + row) =
            static_cast<uint8_t>(get_pixel(std::min(at.x + col, kCanvasWidth - 1), std::min(at.y + row, kCanvasHeight - 1)));
    for (int row = 0; row < size && at.y + row < kCanvasHeight; ++row)
      for (int col = 0; col < size && at.x + col < kCanvasWidth; ++col)
        if (uint8_t v = sheet.at(col, sheet::kPointerTop + row)) c.rows[at.y + row][at.x + col] = v;
    pointer_memory() = {true, s.input.mouse.x, s.input.mouse.y};
  }
  convert_canvas(c.pixels.data(), table(), PixelLayout{}, s.display->back());
  // The saved pixels go back after the conversion, so the canvas never keeps the pointer and the
  // observer sees it without one.
  if (draw)
    for (int row = 0; row < size && at.y + row < kCanvasHeight; ++row)
      for (int col = 0; col < size && at.x + col < kCanvasWidth; ++col)
        c.rows[at.y + row][at.x + col] = sheet.at(sheet::kSaveUnderLeft + col, sheet::kPointerTop + row);
  display_flip();
  if (g_observer) g_observer();
}

}  // namespace

void set_present_observer(PresentObserver observer) { g_observer = observer; }

CanvasPoint pointer() {
  const EngineState& s = engine();
  CanvasOffset off;
  // Without a display the offset keeps its default value.
  if (s.display) off = canvas_offset(s.display->mode().width, s.display->mode().height);
  return {std::clamp(s.input.mouse.x - off.x, 0, kCanvasWidth - 1),
          std::clamp(s.input.mouse.y - off.y, 0, kCanvasHeight - 1)};
}

void present() { present_canvas(!canvas().pointer_hidden); }

void present_no_pointer() {
  // Blanking first also clears whatever the previous frame left outside the canvas area.
  blank_screen();
  present_canvas(false);
}

void blank_screen() {
  EngineState& s = engine();
  if (!s.display) return;
  s.display->back().fill(0);
  s.display->front().fill(0);
}

bool pointer_moved_since_drawn() {
  const PointerMemory& m = pointer_memory();
  const EngineState& s = engine();
  return m.drawn && (m.mouse_x != s.input.mouse.x || m.mouse_y != s.input.mouse.y);
}

}  // namespace vexor::ui
