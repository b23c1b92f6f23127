// The editing tools' preview of a model: a top view of its triangles drawn
// as lines inside a rectangle of the screen, without the scene. The preview
// reads models itself, with coordinates in integer thousandths, and leaves
// out models too large to draw quickly.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/display/surface.h"

namespace vexor {

// A face list of this many faces or more is not read for a preview.
inline constexpr size_t kPreviewMaxFaces = 750;
// A visual too large to preview says so only in rectangles wider than this.
inline constexpr int kPreviewCaptionMinWidth = 101;

struct ModelPreview {
  bool skipped = false;  // a face list was too long: nothing but the caption is drawn
  // Corners x, y, z in thousandths, y up (the file's y and z exchanged).
  std::vector<std::array<int64_t, 9>> triangles;
};

// The preview of a 3D Studio file's bytes: every face of every mesh; empty
// when the file is not a usable model.
ModelPreview preview_of_3ds(std::span<const uint8_t> file);
// The preview of a model file: for a visual file (.v3d) the models of all
// its parts together, otherwise the 3D Studio file itself. Paths resolve
// as aspect paths do.
ModelPreview preview_of_file(std::string_view path);

// Draws the top view of `model` into [area.left, area.right) x [area.top,
// area.bottom): the three edges of every triangle in UI palette colour 255,
// the model's x across and its z up the rectangle, scaled to fit the box of
// its corners. A skipped model shows "Rendering skipped" instead (a visual
// only in a rectangle of more than 100 pixels' width); a model without
// width or depth draws nothing.
void draw_model_preview(display::Surface& target, const display::Rect& area, const ModelPreview& model,
                        bool visual);

}  // namespace vexor
