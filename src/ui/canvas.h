// The 640 x 480 canvas of palette indices every tool screen and box is drawn
// into, its row table, drawing colour and text pen, and the drawing
// primitives. A negative colour -n exclusive-ors the pixel with n.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace vexor::ui {

inline constexpr int kCanvasWidth = 640;
inline constexpr int kCanvasHeight = 480;
inline constexpr int kInitialColour = 31;

struct UiCanvas {
  std::array<uint8_t, kCanvasWidth * kCanvasHeight> pixels{};
  std::array<uint8_t*, kCanvasHeight> rows{};  // every primitive addresses rows through this
  int width = kCanvasWidth;
  int height = kCanvasHeight;
  int colour = kInitialColour;
  int pen_x = 0, pen_y = 0;
  bool pointer_hidden = false;

  UiCanvas();
  UiCanvas(const UiCanvas&) = delete;
  UiCanvas& operator=(const UiCanvas&) = delete;
};

// The process's one canvas.
UiCanvas& canvas();

void clear();
void set_colour(int index);
void pixel(int x, int y, int colour);
int get_pixel(int x, int y);  // x itself when outside
void line(int x1, int y1, int x2, int y2, int colour);
// Inverts (bitwise NOT) the pixels of the line; drawing it again erases it.
void invert_line(int x1, int y1, int x2, int y2);
void rect(int x1, int y1, int x2, int y2, int colour);
void fill_rect(int x1, int y1, int x2, int y2, int colour);
// Nearest-neighbour copy of a width x height index image into x1..x2, y1..y2.
void blit_scaled(std::span<const uint8_t> image, int width, int height, int x1, int y1, int x2, int y2);

}  // namespace vexor::ui
