// The data-kit generator: every file the engine ships is made here from
// formulas or drawing code, the same bytes on every machine.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace kitgen {

using Bytes = std::vector<uint8_t>;

// One generated file: its path inside the kit (a working folder's layout)
// and the function that makes its bytes.
struct KitFile {
  const char* path;
  Bytes (*make)();
};

// Little-endian writers for the generators.
void put_u32(Bytes& out, uint32_t v);
inline void put_i32(Bytes& out, int32_t v) { put_u32(out, static_cast<uint32_t>(v)); }
inline void put_u16(Bytes& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void put_f32(Bytes& out, float v);
inline Bytes text_bytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Lookup tables (lookup_tables.cpp).
Bytes make_sine_table8();
Bytes make_sine_table32();
Bytes make_atan_table();
Bytes make_random_table();

// An 8-bit image drawn in UI palette indices (pcx_writer.cpp).
struct Image8 {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;  // row after row

  Image8(int w, int h, uint8_t fill) : width(w), height(h), pixels(size_t(w) * h, fill) {}
  uint8_t& at(int x, int y) { return pixels[size_t(y) * width + x]; }
};
// The image as a run-length coded 8-bit PCX file with the UI palette.
Bytes encode_pcx(const Image8& image);
// 24-bit bottom-up BMP of `width` x `height` from 0xRRGGBB pixels, top row first.
Bytes encode_bmp(int width, int height, const std::vector<uint32_t>& pixels);

// Default images (default_images.cpp, counter_font.cpp).
Bytes make_error_image();
Bytes make_default_sprite();
Bytes make_default_frame();
Bytes make_default_background();
Bytes make_default_counter();

// The default camera (camera_file.cpp).
Bytes make_default_camera();

// 3D Studio models and the ground map built from one (models_3ds.cpp,
// ground_kit.cpp).
Bytes make_default_model();
Bytes make_ground_source();
Bytes make_default_ground_map();

// The default texture of visual parts and the default X model
// (visual_defaults.cpp).
Bytes make_default_texture();
Bytes make_default_x_model();

// Text files and the silent sound (text_files.cpp, wav_writer.cpp).
Bytes make_default_visual();
Bytes make_null_brain();
Bytes make_null_sound();
Bytes make_default_sound();

// The 3D background: five shapes in two halves each, and the sky image
// (hood_kit.cpp).
Bytes make_hood0a();
Bytes make_hood0b();
Bytes make_hood1a();
Bytes make_hood1b();
Bytes make_hood2a();
Bytes make_hood2b();
Bytes make_hood3a();
Bytes make_hood3b();
Bytes make_hood4a();
Bytes make_hood4b();
Bytes make_default_sky();

// What the bundled examples show: a crate side, a running figure in eight
// frames, a star and a basket (example_assets.cpp), and their kit files.
Bytes make_crate_texture();
Bytes make_runner_frame(int frame);
Bytes make_star_sprite();
Bytes make_basket_sprite();
std::span<const KitFile> example_kit_files();

// The toolkit's panel sheets (panel_sheets.cpp).
Bytes make_panels();
Bytes make_panels2();

}  // namespace kitgen
