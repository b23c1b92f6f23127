// Outline fonts for text drawn over the picture. A face name as brains give
// it ("Arial", "Times New Roman", "Courier New") is resolved by fontconfig,
// which maps the common Windows faces to metric-compatible free ones, and
// glyphs are rasterised by FreeType without hinting, so one text gives the
// same pixels on every run and every machine with the same fonts.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "platform/display/surface.h"

namespace vexor::fonts {

// A font as a Windows program asks for one.
struct FontSpec {
  std::string face = "Arial";
  // Above 0: the cell height in pixels (ascent plus descent); below 0: the
  // character (em) height; 0: a cell of kDefaultCellHeight. The em is kept
  // to 1..1024 pixels.
  int height = 28;
  int weight = 0;  // 1..1000 (400 regular, 700 bold); 0: regular
};

inline constexpr int kDefaultCellHeight = 16;

// One rasterised character: coverage 0..255, rows top down.
struct Glyph {
  int left = 0, top = 0;  // bitmap origin from the pen on the baseline (top: up)
  int width = 0, rows = 0;
  int advance = 0;  // whole pixels
  std::vector<uint8_t> coverage;
};

class FontLibrary;

class Font {
 public:
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  int ascent() const { return ascent_; }    // pixels above the baseline
  int descent() const { return descent_; }  // pixels below it
  const std::string& family() const { return family_; }  // the face found
  const std::string& style() const { return style_; }

  // The glyph of one byte of text (Windows-1252).
  const Glyph& glyph(uint8_t character) const;
  // Sum of the advances of the printable bytes.
  int text_width(std::string_view text) const;

 private:
  friend class FontLibrary;
  Font() = default;

  struct FaceHandle;
  std::unique_ptr<FaceHandle> face_;
  int ascent_ = 0, descent_ = 0;
  std::string family_, style_;
  mutable std::array<std::optional<Glyph>, 256> glyphs_;
};

// Opens fonts and keeps each one for its spec.
class FontLibrary {
 public:
  FontLibrary();
  ~FontLibrary();
  FontLibrary(const FontLibrary&) = delete;
  FontLibrary& operator=(const FontLibrary&) = delete;

  // The font of a spec; null with a message when no face can be loaded.
  const Font* open(const FontSpec& spec, std::string* error = nullptr);

 private:
  struct Library;
  std::unique_ptr<Library> library_;
  std::map<std::tuple<std::string, int, int>, std::unique_ptr<Font>> fonts_;
};

// Draws `text` (Windows-1252 bytes) with the top of its cell at (x, y), in
// colour 0xXXRRGGBB over what is there (edges blended by coverage), clipped
// to the surface. Bytes below 32 draw nothing. The pen does not wrap.
void draw_text(display::Surface& surface, const Font& font, std::string_view text, int x, int y, uint32_t xrgb);

}  // namespace vexor::fonts
