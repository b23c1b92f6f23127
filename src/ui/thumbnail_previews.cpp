// The previews of the thumbnail browser's cells.
#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/formats/palette.h"
#include "platform/formats/pcx.h"
#include "platform/fs/byte_order.h"
#include "platform/fs/fs.h"
#include "platform/rm/image_file.h"
#include "present/model_preview.h"
#include "ui/canvas.h"
#include "ui/thumbnails.h"

namespace vexor::ui {

namespace {

// Camera data block offsets in the file (after the 64-byte record).
constexpr size_t kCameraData = 64;
// Offsets inside the camera data block that starts 64 bytes into the file; the whole read must
// reach 176 bytes.
constexpr size_t kLeft = 0, kTop = 4, kRight = 32, kBottom = 36, kLens = 48, kColour1 = 68, kColour2 = 96;
constexpr size_t kCameraBytes = 176;

std::string file_name(std::string_view path) {
  const size_t slash = path.find_last_of("/\\");
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace

void camera_preview(std::string_view path, int x1, int y1, int x2, int y2) {
  uint8_t file[kCameraBytes] = {};
  // A short or unreadable file draws nothing and leaves the cell as it was.
  if (fs::read_prefix(path, file, sizeof file) < kCameraBytes) return;
  auto value = [&](size_t at) { return load_le_int32(file + kCameraData + at); };
  // Scale in 1/512 steps from a 640 by 480 screen to the cell: a 159-wide cell gives sx 127, and
  // mx(640) = x1 + (640 * 127 >> 9) = x1 + 158.
  const int sx = (x2 - x1) * 512 / 640, sy = (y2 - y1) * 512 / 480;
  auto mx = [&](int px) { return x1 + ((px * sx) >> 9); };
  auto my = [&](int py) { return y1 + ((py * sy) >> 9); };
  fill_rect(x1, y1, x2, y2, 0);
  // Only the low byte of each stored colour is used as a palette index.
  const int c1 = value(kColour1) & 0xFF, c2 = value(kColour2) & 0xFF;
  // The stored rectangle is clamped to the 640 by 480 screen before scaling.
  const int l = std::clamp(value(kLeft), 0, 639), t = std::clamp(value(kTop), 0, 479);
  const int r = std::clamp(value(kRight), 0, 639), b = std::clamp(value(kBottom), 0, 479);
  fill_rect(mx(l), my(t), mx(r), my(b), c1);
  rect(mx(l), my(t), mx(r), my(b), -255);
  fill_rect(mx(20), my(20), mx(70), my(70), c2);
  rect(mx(20), my(20), mx(70), my(70), -255);
  const int64_t lens = -int64_t{value(kLens)};
  int ax, ay, left_end, right_end;
  // Below 640, the lines run from both top corners to the point (320, 639 * lens / 640), so lens
  // 320 gives 319. From 640 up they meet at the bottom centre and start from a narrower top: lens
  // 960 gives width 320, ends 160 and 480.
  if (lens < 640) {
    ax = 320;
    ay = static_cast<int>(639 * std::max<int64_t>(lens, 0) / 640);
    left_end = 0;
    right_end = 639;
  } else {
    ax = 320;
    ay = 479;
    const int w = static_cast<int>(480 * 640 / lens);
    left_end = (640 - w) / 2;
    right_end = left_end + w;
  }
  // Both lines are drawn by inversion, so they stay visible over any colour.
  invert_line(mx(right_end), my(0), mx(ax), my(ay));
  invert_line(mx(ax), my(ay), mx(left_end), my(0));
}

void image_preview(std::string_view path, int x1, int y1, int x2, int y2) {
  const rm::ImageResult image = rm::load_image_file(path);
  if (!image.texture) return;
  const rm::Texture& t = *image.texture;
  std::vector<uint8_t> indices(t.pixels().size());
  for (size_t i = 0; i < indices.size(); ++i) {
    const uint32_t p = t.pixels()[i];
    // Each pixel's low 24 bits are taken as red, green and blue and mapped through
    // ui_palette_index.
    indices[i] = ui_palette_index({static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(p)});
  }
  blit_scaled(indices, t.width(), t.height(), x1, y1, x2, y2);
}

std::string image_size_text(std::string_view path) {
  const PcxSize size = pcx_size(path);
  int frames = 1;
  // Counts numbered companions in order and stops at the first missing one: "a.pcx" with "a.002"
  // and "a.003" gives 3 frames.
  if (path.size() >= 3) {
    const std::string stem(path.substr(0, path.size() - 3));
    for (int n = 2; n <= 999; ++n) {
      char digits[4];
      std::snprintf(digits, sizeof digits, "%03d", n);
      if (!fs::exists(stem + digits)) break;
      ++frames;
    }
  }
  std::string text = file_name(path) + " " + std::to_string(size.width) + "x" + std::to_string(size.height);
  if (frames > 1) text += " " + std::to_string(frames);
  return text;
}

void model_preview(std::string_view path, bool visual, int x1, int y1, int x2, int y2) {
  const ModelPreview model = preview_of_file(path);
  // The model is rendered into a 32-bit surface the size of the cell; only nonzero pixels are
  // copied, so black stays the cell's background.
  display::Surface cell(x2 - x1 + 1, y2 - y1 + 1, display::PixelFormat::kXrgb8888);
  cell.fill(0);
  draw_model_preview(cell, cell.bounds(), model, visual);
  for (int y = 0; y < cell.height(); ++y)
    for (int x = 0; x < cell.width(); ++x) {
      const uint32_t p = cell.read(x, y);
      if (p) pixel(x1 + x, y1 + y, ui_palette_index({static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(p)}));
    }
}

std::string description_text(std::string_view path) {
  // At most 1 MiB of the file is read.
  auto text = fs::read_text(path, size_t{1} << 20);
  if (!text) return {};
  std::string out;
  size_t at = 0;
  while (at < text->size()) {
    size_t end = text->find('\n', at);
    if (end == std::string::npos) end = text->size();
    const std::string line = text->substr(at, end - at);
    at = end + 1;
    const size_t semicolon = line.find(';');
    // Stops at the first line without ';' or with an empty comment: "x ;hello", ";world", "foo"
    // gives "hello world".
    if (semicolon == std::string::npos) break;
    std::string comment = line.substr(semicolon + 1);
    const size_t first = comment.find_first_not_of(" \t\r");
    if (first == std::string::npos) break;
    comment = comment.substr(first, comment.find_last_not_of(" \t\r") - first + 1);
    out += (out.empty() ? "" : " ") + comment;
  }
  return out;
}

}  // namespace vexor::ui
