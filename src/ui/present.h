// Showing the canvas on the display: with the mouse pointer drawn over it
// (and the canvas under it kept in the sheet's save-under area), or with the
// pointer suppressed after blanking; and where the pointer is on the canvas.
#pragma once

namespace vexor::ui {

struct CanvasPoint {
  int x = 0, y = 0;
};

// The mouse position as last pumped, moved by the centring offset and kept
// inside the canvas.
CanvasPoint pointer();

// Converts the canvas (with the pointer unless hidden) into the display's
// back buffer and flips. Nothing without a display.
void present();
// Blanks both display buffers, then presents without the pointer.
void present_no_pointer();
// Clears the display's back and front buffers to black.
void blank_screen();

// True when the pointer was drawn by a presentation and the mouse has left
// that position since.
bool pointer_moved_since_drawn();

// Called after every presentation, with the canvas as shown minus the
// pointer; the harness and the tests look at screens through it.
using PresentObserver = void (*)();
void set_present_observer(PresentObserver observer);

}  // namespace vexor::ui
