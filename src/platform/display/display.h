// The display: the six display modes, and a primary surface with one back
// buffer that swap on flip. Headless: the surfaces live in memory and can be
// saved as PNG; presenting them in a window is a separate step.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "platform/display/surface.h"

namespace vexor::display {

struct DisplayMode {
  int bit;  // the mode's bit in the display-mode setting
  int width, height;
  PixelFormat format;
};

inline constexpr int kDisplayModeCount = 6;
extern const std::array<DisplayMode, kDisplayModeCount> kDisplayModes;

// The mode of one setting bit (1, 2, 4 ... 32); nothing for any other value.
std::optional<DisplayMode> display_mode_for_bit(int bit);

// Front and back buffer of one mode. Drawing goes to back(); flip() makes it
// the front buffer and the old front buffer the new back buffer. A flip while
// the back buffer is locked is refused.
class FlipChain {
 public:
  explicit FlipChain(const DisplayMode& mode);
  const DisplayMode& mode() const { return mode_; }
  Surface& back() { return buffers_[back_]; }
  Surface& front() { return buffers_[back_ ^ 1]; }
  bool flip();

 private:
  DisplayMode mode_;
  std::array<Surface, 2> buffers_;
  int back_ = 0;
};

// Writes the surface as an 8-bit RGB PNG (565 expanded). Written to a
// temporary name and renamed into place; false with a message on failure.
bool save_png(const Surface& surface, const std::string& path, std::string* error);

// Reads an RGB or RGBA PNG into a 32-bit surface (alpha dropped).
std::optional<Surface> load_png(const std::string& path, std::string* error);

}  // namespace vexor::display
