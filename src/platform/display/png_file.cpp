// PNG reading and writing of surfaces through libpng.
#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/display/display.h"
#include "platform/fs/fs.h"
#include "platform/log/engine_log.h"

namespace vexor::display {
namespace {

// Lets load_png's unique_ptr close the file on every return path.
struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// The error pointer may be null when the caller wants no message.
void set_error(std::string* error, const std::string& text) {
  if (error) *error = text;
}

// libpng's write callback: appends each encoded piece to the vector handed to png_set_write_fn.
void append_bytes(png_structp png, png_bytep data, png_size_t size) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + size);
}

// The output is a vector in memory, so there is nothing to flush.
void no_flush(png_structp) {}

// libpng's own remarks go to the engine log instead of stderr; the caller
// reports the failure in its own words.
[[noreturn]] void png_failed(png_structp png, png_const_charp text) {
  platform::log_library("libpng", text);
  // Jumps back to the setjmp in encode_rows or read_rgba, which frees libpng's structures and
  // returns false.
  png_longjmp(png, 1);
}
void png_remark(png_structp, png_const_charp text) { platform::log_library("libpng", text); }

// libpng reports errors by longjmp; these wrappers keep the jump inside one
// frame with nothing to destroy. The picture is encoded into memory and
// written through the engine's atomic writer.
bool encode_rows(std::vector<uint8_t>* out, int width, int height, png_bytep* rows) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, png_failed, png_remark);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  // setjmp returns nonzero when png_failed jumps back, so this branch handles both a missing info
  // struct and any later libpng error.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, out, append_bytes, no_flush);
  // 8 bits per channel and RGB colour, matching the 3-byte pixels save_png lays out.
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, rows);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

bool read_rgba(std::FILE* f, std::vector<uint8_t>* out, int* width, int* height) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, png_failed, png_remark);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_init_io(png, f);
  png_read_info(png, info);
  // These transforms bring every input to 8-bit RGBA: palette and low-depth images expanded,
  // 16-bit channels cut to 8, grey turned into RGB, and an opaque 0xFF alpha added after the
  // colour when there is none.
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  png_read_update_info(png, info);
  const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
  // Rows must come out at exactly 4 bytes per pixel; the 16384 cap keeps the buffer at most 16384
  // * 16384 * 4 bytes, 1 GiB.
  if (w == 0 || h == 0 || w > 16384 || h > 16384 || png_get_rowbytes(png, info) != w * 4) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  out->assign(static_cast<size_t>(w) * h * 4, 0);
  std::vector<png_bytep> rows(h);
  // Row pointers into one contiguous buffer, so libpng fills rgba row by row.
  for (png_uint_32 y = 0; y < h; ++y) rows[y] = out->data() + static_cast<size_t>(y) * w * 4;
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  *width = static_cast<int>(w);
  *height = static_cast<int>(h);
  return true;
}

}  // namespace

bool save_png(const Surface& surface, const std::string& path, std::string* error) {
  const int w = surface.width(), h = surface.height();
  if (w <= 0 || h <= 0) {
    set_error(error, "cannot save an empty surface: " + path);
    return false;
  }
  std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3);
  std::vector<png_bytep> rows(h);
  for (int y = 0; y < h; ++y) {
    uint8_t* out = rgb.data() + static_cast<size_t>(y) * w * 3;
    rows[y] = out;
    for (int x = 0; x < w; ++x) {
      // read gives 0x00RRGGBB with 565 already expanded, so 0x00112233 becomes the bytes 0x11,
      // 0x22, 0x33.
      const uint32_t c = surface.read(x, y);
      out[x * 3 + 0] = static_cast<uint8_t>(c >> 16);
      out[x * 3 + 1] = static_cast<uint8_t>(c >> 8);
      out[x * 3 + 2] = static_cast<uint8_t>(c);
    }
  }
  std::vector<uint8_t> encoded;
  // The whole image is encoded before anything is written, so a failed encode leaves the file at
  // path untouched.
  if (!encode_rows(&encoded, w, h, rows.data()) || !fs::write_atomic(path, encoded.data(), encoded.size())) {
    set_error(error, "cannot write " + path);
    return false;
  }
  return true;
}

std::optional<Surface> load_png(const std::string& path, std::string* error) {
  File f(std::fopen(path.c_str(), "rb"));
  if (!f) {
    set_error(error, "cannot open " + path + ": " + std::strerror(errno));
    return std::nullopt;
  }
  std::vector<uint8_t> rgba;
  int w = 0, h = 0;
  if (!read_rgba(f.get(), &rgba, &w, &h)) {
    set_error(error, "not a readable PNG: " + path);
    return std::nullopt;
  }
  // A loaded picture is always XRGB8888, whatever the PNG's depth.
  Surface s(w, h, PixelFormat::kXrgb8888);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint8_t* p = rgba.data() + (static_cast<size_t>(y) * w + x) * 4;
      // The alpha byte p[3] is dropped; only red, green and blue are packed.
      s.write(x, y, (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2]);
    }
  return s;
}

}  // namespace vexor::display
