/*
 * Holds the six display modes, each tied to one setting bit, and the two-surface flip chain that
 * trades front and back by index.
 */
#include "platform/display/display.h"

namespace vexor::display {

const std::array<DisplayMode, kDisplayModeCount> kDisplayModes = {{
    {1, 640, 480, PixelFormat::kRgb565},
    {2, 640, 480, PixelFormat::kXrgb8888},
    {4, 800, 600, PixelFormat::kRgb565},
    {8, 800, 600, PixelFormat::kXrgb8888},
    {16, 1024, 768, PixelFormat::kRgb565},
    {32, 1024, 768, PixelFormat::kXrgb8888},
}};

// Linear scan; a value that matches no listed bit, such as 0 or 3, gives nothing.
std::optional<DisplayMode> display_mode_for_bit(int bit) {
  for (const DisplayMode& m : kDisplayModes)
    if (m.bit == bit) return m;
  return std::nullopt;
}

FlipChain::FlipChain(const DisplayMode& mode)
    : mode_(mode),
      buffers_{Surface(mode.width, mode.height, mode.format), Surface(mode.width, mode.height, mode.format)} {}

bool FlipChain::flip() {
  // A lock on either surface, not only the back one, refuses the flip.
  if (back().locked() || front().locked()) return false;
  // Toggling between 0 and 1 swaps what back() and front() return; no pixels are copied.
  back_ ^= 1;
  return true;
}

}  // namespace vexor::display
