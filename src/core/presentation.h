// Showing the picture: the display's back buffer becomes the front buffer and
// the window shows it.
#pragma once

namespace vexor {

// Flips the display's buffers and presents the new front buffer in the
// window. False (nothing shown) when there is no display or the back buffer
// is locked.
bool display_flip();

}  // namespace vexor
