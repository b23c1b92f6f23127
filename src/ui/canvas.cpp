/*
 * Draws into the single 640 x 480 palette-index canvas. Each primitive clips against width and
 * height and writes through the row table. pixel and fill_rect pass every write through blend, so
 * a negative colour toggles bits instead of replacing them. line, rect and blit_scaled build on
 * pixel; invert_line writes rows directly.
 */
#include "ui/canvas.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace vexor::ui {

namespace {

uint8_t blend(uint8_t old, int colour) {
  // Colour -n exclusive-ors the old index with the low byte of n, so drawing the same -n twice
  // restores the pixel; colours 0..255 simply replace it.
  return colour < 0 ? static_cast<uint8_t>(old ^ (-colour & 0xFF)) : static_cast<uint8_t>(colour);
}

bool inside(int x, int y) {
  const UiCanvas& c = canvas();
  // The unsigned casts turn negative coordinates into huge values, so one comparison per axis
  // rejects both sides.
  return static_cast<unsigned>(x) < static_cast<unsigned>(c.width) &&
         static_cast<unsigned>(y) < static_cast<unsigned>(c.height);
}

}  // namespace

UiCanvas::UiCanvas() {
  // Rows point into this object's own pixel array, which is why copying is deleted.
  for (int y = 0; y < kCanvasHeight; ++y) rows[y] = pixels.data() + y * kCanvasWidth;
}

UiCanvas& canvas() {
  // The canvas is created on the first call, and every caller shares it.
  static const std::unique_ptr<UiCanvas> the_canvas = std::make_unique<UiCanvas>();
  return *the_canvas;
}

void clear() { canvas().pixels.fill(0); }

void set_colour(int index) { canvas().colour = index; }

void pixel(int x, int y, int colour) {
  if (!inside(x, y)) return;
  uint8_t& p = canvas().rows[y][x];
  p = blend(p, colour);
}

int get_pixel(int x, int y) { return inside(x, y) ? canvas().rows[y][x] : x; }

void line(int x1, int y1, int x2, int y2, int colour) {
  // This is Bresenham's algorithm with dy kept negative, so err = dx + dy balances the steps on
  // both axes. Each point goes through pixel and is clipped on its own.
  const int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
  const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
  int err = dx + dy;
  for (;;) {
    pixel(x1, y1, colour);
    if (x1 == x2 && y1 == y2) return;
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x1 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y1 += sy;
    }
  }
}

void invert_line(int x1, int y1, int x2, int y2) {
  if (!inside(x1, y1) || !inside(x2, y2)) return;
  // The line is split at its midpoint until a piece spans at most 2 pixels in x plus y, and each
  // call inverts its own start pixel. Both ends must lie on the canvas or nothing is drawn.
  if (std::abs(x2 - x1) + std::abs(y2 - y1) > 2) {
    const int mx = (x1 + x2) / 2, my = (y1 + y2) / 2;
    invert_line(x1, y1, mx, my);
    invert_line(mx, my, x2, y2);
  }
  uint8_t& p = canvas().rows[y1][x1];
  p = static_cast<uint8_t>(~p);
}

void rect(int x1, int y1, int x2, int y2, int colour) {
  line(x1, y1, x2, y1, colour);
  line(x2, y1, x2, y2, colour);
  line(x2, y2, x1, y2, colour);
  line(x1, y2, x1, y1, colour);
}

void fill_rect(int x1, int y1, int x2, int y2, int colour) {
  UiCanvas& c = canvas();
  // Only the top-left corner is checked: a rectangle starting off the canvas is skipped entirely,
  // while the far corner is clamped to the last row and column.
  if (static_cast<unsigned>(x1) >= static_cast<unsigned>(c.width) ||
      static_cast<unsigned>(y1) >= static_cast<unsigned>(c.height))
    return;
  x2 = std::min(x2, c.width - 1);
  y2 = std::min(y2, c.height - 1);
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) c.rows[y][x] = blend(c.rows[y][x], colour);
}

void blit_scaled(std::span<const uint8_t> image, int width, int height, int x1, int y1, int x2, int y2) {
  if (width <= 0 || height <= 0 || x2 < x1 || y2 < y1) return;
  if (image.size() < static_cast<size_t>(width) * static_cast<size_t>(height)) return;
  // The source step per target pixel is in 16.16 fixed point. A 320-wide image drawn into 640
  // columns gives 32768, so each source column is drawn twice.
  const int64_t step_x = int64_t{width} * 65536 / (x2 - x1 + 1);
  const int64_t step_y = int64_t{height} * 65536 / (y2 - y1 + 1);
  int64_t sy = 0;
  for (int y = y1; y <= y2; ++y, sy += step_y) {
    // The clamp keeps rounding from reading past the last row or column.
    const int row = std::min(static_cast<int>(sy >> 16), height - 1);
    int64_t sx = 0;
    for (int x = x1; x <= x2; ++x, sx += step_x) {
      const int col = std::min(static_cast<int>(sx >> 16), width - 1);
      pixel(x, y, image[static_cast<size_t>(row) * width + col]);
    }
  }
}

}  // namespace vexor::ui
