#include "ui/frames.h"

#include <algorithm>

#include "core/input_waits.h"
#include "ui/canvas.h"
#include "ui/panel_sheet.h"

namespace vexor::ui {

namespace {

// Left column of each tile in sheet row 0, in the order top-left, top,
// top-right, left, right, bottom-left, bottom, bottom-right.
constexpr int kTiles[3][8] = {
    {0x00, 0x04, 0x08, 0x0C, 0x14, 0x18, 0x1C, 0x20},
    {0x24, 0x28, 0x2C, 0x30, 0x38, 0x3C, 0x40, 0x44},
    {0x48, 0x4C, 0x50, 0x54, 0x5C, 0x60, 0x64, 0x68},
};
enum Tile { kTopLeft, kTop, kTopRight, kLeft, kRight, kBottomLeft, kBottom, kBottomRight };

// Copies a sheet area opaque (or with index 0 transparent) onto the canvas, clipped.
void copy_from_sheet(int sx, int sy, int w, int h, int x, int y, bool transparent) {
  const PanelSheet& s = panel_sheet();
  for (int row = 0; row < h; ++row)
    for (int col = 0; col < w; ++col) {
      const uint8_t v = s.at(sx + col, sy + row);
      if (transparent && v == 0) continue;
      pixel(x + col, y + row, v);
    }
}

void tile(FrameStyle style, Tile t, int x, int y) {
  copy_from_sheet(kTiles[static_cast<int>(style)][t], 0, sheet::kTileSize, sheet::kTileSize, x, y, false);
}

}  // namespace

void frame(FrameStyle style, int x1, int y1, int x2, int y2) {
  for (int x = x1; x <= x2; x += 4) {
    tile(style, kTop, x, y1);
    tile(style, kBottom, x, y2);
  }
  for (int y = y1; y <= y2; y += 4) {
    tile(style, kLeft, x1, y);
    tile(style, kRight, x2, y);
  }
  tile(style, kTopLeft, x1, y1);
  tile(style, kTopRight, x2, y1);
  tile(style, kBottomLeft, x1, y2);
  tile(style, kBottomRight, x2, y2);
}

TitleBoxes& title_boxes() {
  static TitleBoxes boxes;
  return boxes;
}

void window(int x1, int y1, int x2, int y2, bool closable) {
  const PanelSheet& s = panel_sheet();
  // A window wider or taller than the canvas is kept on it, frame and all.
  const int x = std::max(x1 & ~3, 0), y = std::max(y1 & ~3, 0);
  const int r2 = std::min((x2 & ~3) - 4, kCanvasWidth - 4), b2 = std::min((y2 & ~3) - 4, kCanvasHeight - 4);
  fill_rect(x, y, r2, b2, s.colour(scheme::kWindow));
  frame(FrameStyle::kWindow, x, y, r2, b2);
  const int right = r2 - 4;
  fill_rect(x + 3, y + 3, right + 1, y + 23, s.colour(scheme::kTitleBar));
  copy_from_sheet(0, sheet::kTitleArtTop, sheet::kTitleArtWidth, sheet::kTitleArtRows, x + 2, y + 2, true);
  copy_from_sheet(closable ? 0 : sheet::kBoxWidth, sheet::kBoxPairTop, sheet::kBoxWidth, sheet::kBoxPairRows,
                  right - 36, y + 6, false);
  TitleBoxes& boxes = title_boxes();
  boxes = {right - 18, y + 6, right - 3, y + 21, closable};
  wait_mouse_release();
}

}  // namespace vexor::ui
