#include <algorithm>

#include "platform/display/fill_words.h"
#include "platform/raster/raster.h"

namespace vexor::raster {

DepthBuffer::DepthBuffer(int width, int height)
    : width_(std::max(width, 0)), height_(std::max(height, 0)),
      values_(static_cast<size_t>(width_) * height_, 1.0f) {}

void DepthBuffer::clear(const display::Rect& area, float depth) {
  const int left = std::max(area.left, 0), right = std::min(area.right, width_);
  const int top = std::max(area.top, 0), bottom = std::min(area.bottom, height_);
  if (left >= right || top >= bottom) return;
  // Whole rows are one run.
  const bool one_run = left == 0 && right == width_;
  const int rows = one_run ? 1 : bottom - top;
  const size_t run = static_cast<size_t>(right - left) * (one_run ? static_cast<size_t>(bottom - top) : 1);
  for (int y = top; y < top + rows; ++y) display::fill_words(row(y) + left, run, depth);
}

}  // namespace vexor::raster
