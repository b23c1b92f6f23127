// PCX writer: 8 bits, one plane, run-length coded, the UI palette in the
// trailer. Rows are padded to an even byte count, as readers expect.
#include <algorithm>

#include "kitgen.h"
#include "platform/formats/palette.h"

namespace kitgen {

namespace {

constexpr uint8_t kRunFlag = 0xC0;
constexpr int kLongestRun = 63;
constexpr uint8_t kPaletteMarker = 12;

void put_run(Bytes& out, uint8_t value, int count) {
  if (count == 1 && value < kRunFlag) {
    out.push_back(value);
    return;
  }
  out.push_back(static_cast<uint8_t>(kRunFlag | count));
  out.push_back(value);
}

}  // namespace

Bytes encode_pcx(const Image8& image) {
  const int line_bytes = (image.width + 1) & ~1;
  Bytes out(128, 0);
  out[0] = 10;  // marker
  out[1] = 5;   // version with a 256-colour palette
  out[2] = 1;   // run-length coded
  out[3] = 8;   // bits per pixel
  auto put16_at = [&out](size_t at, int v) {
    out[at] = static_cast<uint8_t>(v);
    out[at + 1] = static_cast<uint8_t>(v >> 8);
  };
  put16_at(8, image.width - 1);
  put16_at(10, image.height - 1);
  put16_at(12, 72);
  put16_at(14, 72);
  out[65] = 1;  // planes
  put16_at(66, line_bytes);
  put16_at(68, 1);  // colour palette
  std::vector<uint8_t> line(size_t(line_bytes), 0);
  for (int y = 0; y < image.height; ++y) {
    const uint8_t* row = image.pixels.data() + size_t(y) * image.width;
    std::copy(row, row + image.width, line.begin());
    // Runs stop at the end of a line: every line starts with a fresh code.
    for (int x = 0; x < line_bytes;) {
      int n = 1;
      while (x + n < line_bytes && n < kLongestRun && line[size_t(x + n)] == line[size_t(x)]) ++n;
      put_run(out, line[size_t(x)], n);
      x += n;
    }
  }
  out.push_back(kPaletteMarker);
  for (const vexor::Rgb& c : vexor::ui_palette()) {
    out.push_back(c.r);
    out.push_back(c.g);
    out.push_back(c.b);
  }
  return out;
}

}  // namespace kitgen
