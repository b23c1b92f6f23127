/*
 * Builds PNG and JPEG files in memory from 0xAARRGGBB texels with libpng's simplified write API
 * and libjpeg's memory destination. Both expect width times height texels, top row first. Each
 * converts the texels into its library's packed row layout before encoding.
 */
#include "support/image_maker.h"

#include <algorithm>
#include <cstdio>  // before jpeglib.h, which uses FILE
#include <cstdlib>

#include <jpeglib.h>
#include <png.h>

namespace vexor::test {

Bytes png_file(int width, int height, const std::vector<uint32_t>& texels, PngKind kind) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = uint32_t(width);
  image.height = uint32_t(height);
  std::vector<uint8_t> rows;
  std::vector<uint8_t> colour_map;
  switch (kind) {
    case PngKind::kRgb:
    case PngKind::kRgba:
      image.format = kind == PngKind::kRgb ? PNG_FORMAT_BGR : PNG_FORMAT_BGRA;
      for (uint32_t t : texels) {
        // The BGR and BGRA formats take bytes low to high, so 0x80FF4020 becomes 20 40 FF, plus 80
        // for kRgba.
        rows.insert(rows.end(), {uint8_t(t), uint8_t(t >> 8), uint8_t(t >> 16)});
        if (kind == PngKind::kRgba) rows.push_back(uint8_t(t >> 24));
      }
      break;
    case PngKind::kGrey:
      image.format = PNG_FORMAT_GRAY;
      for (uint32_t t : texels) rows.push_back(uint8_t(t >> 8));
      break;
    case PngKind::kPalette: {
      std::vector<uint32_t> colours;
      for (uint32_t t : texels) {
        auto at = std::find(colours.begin(), colours.end(), t);
        // Colours get indices in order of first appearance; the size check comes after the loop,
        // and any image with more than 256 colours returns empty.
        if (at == colours.end()) at = colours.insert(colours.end(), t);
        rows.push_back(uint8_t(at - colours.begin()));
      }
      if (colours.size() > 256) return {};
      image.format = PNG_FORMAT_BGRA_COLORMAP;
      image.colormap_entries = uint32_t(colours.size());
      for (uint32_t c : colours) colour_map.insert(colour_map.end(), {uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16), uint8_t(c >> 24)});
      break;
    }
  }
  png_alloc_size_t size = 0;
  const void* map = colour_map.empty() ? nullptr : colour_map.data();
  // A null buffer makes libpng report the needed size; the second call writes into a buffer of
  // that size, and the result is trimmed to what was written.
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, rows.data(), 0, map)) return {};
  Bytes out(size);
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, rows.data(), 0, map)) return {};
  out.resize(size);
  return out;
}

Bytes jpeg_file(int width, int height, const std::vector<uint32_t>& texels, int quality, bool progressive) {
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr errors{};
  cinfo.err = jpeg_std_error(&errors);  // the tests' own images never fail
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = JDIMENSION(width);
  cinfo.image_height = JDIMENSION(height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  // TRUE keeps the quantisation tables within baseline limits at low quality.
  jpeg_set_quality(&cinfo, quality, TRUE);
  if (progressive) jpeg_simple_progression(&cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<uint8_t> row(size_t(width) * 3);
  while (cinfo.next_scanline < cinfo.image_height) {
    const uint32_t* src = texels.data() + size_t(cinfo.next_scanline) * size_t(width);
    for (int x = 0; x < width; ++x) {
      // Each row is converted to R, G, B byte order as JCS_RGB expects, dropping alpha.
      row[size_t(x) * 3] = uint8_t(src[x] >> 16);
      row[size_t(x) * 3 + 1] = uint8_t(src[x] >> 8);
      row[size_t(x) * 3 + 2] = uint8_t(src[x]);
    }
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&cinfo, &r, 1);
  }
  jpeg_finish_compress(&cinfo);
  // The buffer jpeg_mem_dest allocated is copied out and then released with free.
  Bytes out(buffer, buffer + size);
  jpeg_destroy_compress(&cinfo);
  std::free(buffer);
  return out;
}

}  // namespace vexor::test
