// Tiled frames in the three styles of the panel sheet, and window panels
// with their title bar and title-bar boxes.
#pragma once

namespace vexor::ui {

enum class FrameStyle { kWindow, kRaised, kSunken };

// Edge and corner tiles; the frame covers x1..x2+3, y1..y2+3. Tiles are
// clipped to the canvas.
void frame(FrameStyle style, int x1, int y1, int x2, int y2);

// The title-bar boxes of the window drawn last, for hit testing.
struct TitleBoxes {
  int close_x1 = 0, close_y1 = 0, close_x2 = -1, close_y2 = -1;
  bool closable = false;
  int minimise_x1() const { return close_x1 - 18; }
  int minimise_x2() const { return close_x2 - 18; }
};
TitleBoxes& title_boxes();

// A window panel: background, frame, title bar with the title art and the
// box pair (with a close box when closable); then waits for the mouse
// buttons to be released.
void window(int x1, int y1, int x2, int y2, bool closable);

}  // namespace vexor::ui
