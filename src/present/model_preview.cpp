/*
 * Builds and draws the editing tools' top-view wireframe of a model. preview_of_file reads a .v3d
 * visual file as text and merges the models of its parts with add_model; any other path is read as
 * one 3D Studio file through preview_of_3ds, which turns coordinates into integer thousandths.
 * draw_model_preview fits the x-z box of all corners into the rectangle and draws each triangle's
 * edges with draw_line, which plot clips pixel by pixel.
 */
#include "present/model_preview.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <strings.h>

#include "platform/formats/reader_3ds.h"
#include "platform/formats/visual_file.h"
#include "platform/fs/fs.h"
#include "present/display_geometry.h"
#include "present/screen_text_drawing.h"
#include "present/visual_part.h"
#include "world/asset_loaders.h"

namespace vexor {

namespace {

constexpr char kSkippedText[] = "Rendering skipped";
constexpr uint8_t kLineColour = 255;
constexpr int kScaleBits = 20;  // the fit scale is held in steps of 1/2^20

// Kept within 2^30 so that products with the screen scale fit 64 bits.
int64_t thousandths(float c) {
  constexpr double kLimit = double(int64_t{1} << 30);
  // Truncates toward zero, so 0.5 becomes 500 and -2.75 becomes -2750, and anything beyond 2^30
  // thousandths is held at that bound.
  return static_cast<int64_t>(std::clamp(std::trunc(double(c) * 1000.0), -kLimit, kLimit));
}

bool is_visual_file(std::string_view path) {
  return path.size() >= 4 && strcasecmp(std::string(path.substr(path.size() - 4)).c_str(), ".v3d") == 0;
}

void add_model(ModelPreview& out, const ModelPreview& model) {
  out.skipped |= model.skipped;
  out.triangles.insert(out.triangles.end(), model.triangles.begin(), model.triangles.end());
}

// One pixel of a line, kept inside the rectangle.
void plot(display::Surface& target, const display::Rect& area, int64_t x, int64_t y, uint32_t xrgb) {
  if (x < area.left || x >= area.right || y < area.top || y >= area.bottom) return;
  target.write(static_cast<int>(x), static_cast<int>(y), xrgb);
}

// A line from (x0, y0) to (x1, y1), both ends included, clipped pixel by
// pixel; ends far outside the rectangle are walked only across it.
void draw_line(display::Surface& target, const display::Rect& area, int64_t x0, int64_t y0, int64_t x1, int64_t y1,
               uint32_t xrgb) {
  const int64_t dx = std::llabs(x1 - x0), dy = -std::llabs(y1 - y0);
  const int64_t sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  // A line wholly beside the rectangle draws nothing.
  if (std::max(x0, x1) < area.left || std::min(x0, x1) >= area.right || std::max(y0, y1) < area.top ||
      std::min(y0, y1) >= area.bottom)
    return;
  // Bresenham's error term for every octant, with dy held negative. For (0,0) to (3,1), dx is 3,
  // dy is -1 and the start error is 2, and the pixels plotted are (0,0), (1,0), (2,1), (3,1).
  int64_t error = dx + dy;
  // Each pass moves x, y or both one pixel toward the end, so the end is met within max(dx, -dy)
  // passes, which this bound exceeds.
  const int64_t steps_limit = int64_t{4} * (area.width() + area.height()) + std::max(dx, -dy);
  for (int64_t step = 0; step <= steps_limit; ++step) {
    plot(target, area, x0, y0, xrgb);
    if (x0 == x1 && y0 == y1) break;
    const int64_t twice = 2 * error;
    if (twice >= dy) {
      error += dy;
      x0 += sx;
    }
    if (twice <= dx) {
      error += dx;
      y0 += sy;
    }
  }
}

}  // namespace

ModelPreview preview_of_3ds(std::span<const uint8_t> file) {
  ModelPreview out;
  const Model3ds model = read_3ds(file);
  if (model.status != Read3dsStatus::kOk) return out;
  // Any one mesh at the face limit leaves the whole model skipped, with no triangles kept.
  for (const Mesh3ds& mesh : model.meshes)
    if (mesh.faces.size() >= kPreviewMaxFaces) {
      out.skipped = true;
      return out;
    }
  for (const Triangle3ds& t : model_triangles(model)) {
    std::array<int64_t, 9> corners;
    for (size_t k = 0; k < 9; ++k) corners[k] = thousandths(t[k]);
    out.triangles.push_back(corners);
  }
  return out;
}

ModelPreview preview_of_file(std::string_view path) {
  const std::string real = fs::resolve(path);
  auto read_model = [](const std::string& model_path) {
    // Each model path, whether direct or from a visual's part, goes through resolve and
    // aspect_read_path. A file that cannot be read gives an empty preview that is not skipped.
    const auto bytes = fs::read_bytes(aspect_read_path(fs::resolve(model_path)), k3dsMaxFileBytes);
    return bytes ? preview_of_3ds(*bytes) : ModelPreview{};
  };
  if (!is_visual_file(real)) return read_model(real);
  ModelPreview out;
  const auto text = fs::read_text(real);
  if (!text) return out;
  for (std::string_view line : visual_lines(*text)) {
    const VisualPart part = parse_visual_part(line);
    if (!part.model.empty()) add_model(out, read_model(part.model));
    // Once a part is skipped, no further parts are read, because only the caption will be drawn.
    if (out.skipped) break;
  }
  return out;
}

void draw_model_preview(display::Surface& target, const display::Rect& area, const ModelPreview& model,
                        bool visual) {
  if (area.empty()) return;
  const uint32_t colour = ui_index_xrgb(kLineColour);
  if (model.skipped) {
    // A plain model always shows the caption; a visual shows it only when the rectangle is at
    // least kPreviewCaptionMinWidth pixels wide.
    if (!visual || area.width() >= kPreviewCaptionMinWidth) draw_caption(target, kSkippedText, area.left, area.top, colour);
    return;
  }
  if (model.triangles.empty()) return;
  // Only x (corner offsets 0, 3, 6) and z (offsets 2, 5, 8) are bounded; y plays no part in the
  // top view.
  int64_t min_x = model.triangles[0][0], max_x = min_x, min_z = model.triangles[0][2], max_z = min_z;
  for (const auto& t : model.triangles)
    for (size_t k = 0; k < 3; ++k) {
      min_x = std::min(min_x, t[3 * k]);
      max_x = std::max(max_x, t[3 * k]);
      min_z = std::min(min_z, t[3 * k + 2]);
      max_z = std::max(max_z, t[3 * k + 2]);
    }
  if (max_x == min_x || max_z == min_z) return;
  // The rectangle as the tools give it: left, top, right and bottom pixels.
  const int64_t a = area.left, b = area.top, c = area.right - 1, d = area.bottom - 1;
  const int64_t origin_x = a - (c - a) * min_x / (max_x - min_x);
  const int64_t origin_y = d + (d - b) * min_z / (max_z - min_z);
  // The scale is fixed point with 20 fraction bits and takes the smaller of the two axis fits.
  // Take a = 0, c = 100, b = 0 and d = 50, with x in [-1000, 1000] and z in [0, 500]. The origin
  // is (50, 50) and the scale is min(52428, 104857) = 52428. So x = 1000 maps to 50 + 49 = 99, and
  // z = 500 maps to 50 - 24 = 26.
  const int64_t scale = std::min(((c - a) << kScaleBits) / (max_x - min_x), ((d - b) << kScaleBits) / (max_z - min_z));
  auto screen_x = [&](int64_t x) { return origin_x + x * scale / (int64_t{1} << kScaleBits); };
  auto screen_y = [&](int64_t z) { return origin_y - z * scale / (int64_t{1} << kScaleBits); };
  for (const auto& t : model.triangles)
    for (size_t k = 0; k < 3; ++k) {
      // n wraps to 0 at k = 2, so the edges drawn are corners 0-1, 1-2 and 2-0.
      const size_t n = (k + 1) % 3;
      draw_line(target, area, screen_x(t[3 * k]), screen_y(t[3 * k + 2]), screen_x(t[3 * n]), screen_y(t[3 * n + 2]),
                colour);
    }
}

}  // namespace vexor
