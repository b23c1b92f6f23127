// Face lookup through fontconfig and glyph rasterising through FreeType.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>

#include "platform/fonts/fonts.h"

namespace vexor::fonts {

namespace {

// Fixed for every glyph: outlines without hinting and without embedded
// bitmaps, anti-aliased. Hinting would make pixels depend on the FreeType
// build's hinting engine and settings.
constexpr FT_Int32 kLoadFlags = FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP | FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL;

constexpr int kRegularWeight = 400;
// Larger than any display; keeps a brain's font size from asking for
// glyph bitmaps of gigabytes.
constexpr long kLargestEm = 1024;

// Windows-1252 bytes 0x80..0x9F; the rest of the code page is Latin-1.
constexpr uint16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

FT_ULong code_point(uint8_t c) { return c >= 0x80 && c < 0xA0 ? kCp1252High[c - 0x80] : c; }

std::string pattern_string(FcPattern* p, const char* object) {
  FcChar8* value = nullptr;
  return FcPatternGetString(p, object, 0, &value) == FcResultMatch ? reinterpret_cast<char*>(value) : "";
}

// Rounded a * b / c for the positive values of font metrics.
long scaled(long a, long b, long c) { return c > 0 ? (a * b + c / 2) / c : 0; }

}  // namespace

struct Font::FaceHandle {
  FT_Face face = nullptr;
  ~FaceHandle() {
    if (face) FT_Done_Face(face);
  }
};

struct FontLibrary::Library {
  FT_Library freetype = nullptr;
  FcConfig* config = nullptr;
  ~Library() {
    if (config) FcConfigDestroy(config);
    if (freetype) FT_Done_FreeType(freetype);
  }
};

Font::~Font() = default;

const Glyph& Font::glyph(uint8_t character) const {
  std::optional<Glyph>& slot = glyphs_[character];
  if (slot) return *slot;
  slot.emplace();
  FT_Face face = face_->face;
  if (FT_Load_Char(face, code_point(character), kLoadFlags) != 0) return *slot;
  FT_GlyphSlot g = face->glyph;
  Glyph& out = *slot;
  out.advance = static_cast<int>((g->advance.x + 32) >> 6);
  const FT_Bitmap& b = g->bitmap;
  if (b.pixel_mode != FT_PIXEL_MODE_GRAY || b.buffer == nullptr) return out;
  out.left = g->bitmap_left;
  out.top = g->bitmap_top;
  out.width = static_cast<int>(b.width);
  out.rows = static_cast<int>(b.rows);
  out.coverage.resize(static_cast<size_t>(out.width) * out.rows);
  for (int y = 0; y < out.rows; ++y) {
    const unsigned char* src = b.buffer + static_cast<std::ptrdiff_t>(y) * b.pitch;
    std::copy(src, src + out.width, out.coverage.begin() + static_cast<std::ptrdiff_t>(y) * out.width);
  }
  return out;
}

int Font::text_width(std::string_view text) const {
  int width = 0;
  for (char c : text)
    if (static_cast<uint8_t>(c) >= 32) width += glyph(static_cast<uint8_t>(c)).advance;
  return width;
}

FontLibrary::FontLibrary() : library_(std::make_unique<Library>()) {
  if (FT_Init_FreeType(&library_->freetype) != 0) library_->freetype = nullptr;
  library_->config = FcInitLoadConfigAndFonts();
}

FontLibrary::~FontLibrary() {
  fonts_.clear();  // faces before the library they belong to
}

const Font* FontLibrary::open(const FontSpec& spec, std::string* error) {
  auto key = std::make_tuple(spec.face, spec.height, spec.weight);
  if (auto it = fonts_.find(key); it != fonts_.end()) return it->second.get();
  auto fail = [&](const std::string& why) -> const Font* {
    if (error) *error = why;
    return nullptr;
  };
  if (!library_->freetype || !library_->config) return fail("the font libraries cannot start");

  // fontconfig's substitution rules carry the aliases of the common
  // Windows faces to metric-compatible ones.
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(spec.face.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(spec.weight > 0 ? spec.weight : kRegularWeight));
  FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(library_->config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(library_->config, pattern, &result);
  FcPatternDestroy(pattern);
  if (!match) return fail("no font for the face " + spec.face);
  std::string file = pattern_string(match, FC_FILE);
  int index = 0;
  FcPatternGetInteger(match, FC_INDEX, 0, &index);
  FcPatternDestroy(match);

  std::unique_ptr<Font> font(new Font);
  font->face_ = std::make_unique<Font::FaceHandle>();
  if (FT_New_Face(library_->freetype, file.c_str(), index, &font->face_->face) != 0)
    return fail("cannot load the font file " + file);
  FT_Face face = font->face_->face;
  if (!FT_IS_SCALABLE(face)) return fail("the font file " + file + " has no outlines");
  font->family_ = face->family_name ? face->family_name : "";
  font->style_ = face->style_name ? face->style_name : "";

  // Cell metrics as Windows measures them: the OS/2 table's Windows ascent
  // and descent; the horizontal header's when the table is missing.
  long units = face->units_per_EM;
  long ascent = face->ascender, descent = -face->descender;
  if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2)); os2 && os2->usWinAscent + os2->usWinDescent > 0) {
    ascent = os2->usWinAscent;
    descent = os2->usWinDescent;
  }
  int cell = spec.height == 0 ? kDefaultCellHeight : spec.height;
  // The em size in 1/64 pixel.
  long em64 = cell > 0 ? scaled(64L * cell, units, ascent + descent) : -64L * cell;
  em64 = std::clamp(em64, 64L, 64L * kLargestEm);
  if (FT_Set_Char_Size(face, 0, em64, 72, 72) != 0) return fail("cannot size the font " + font->family_);
  font->ascent_ = static_cast<int>(scaled(ascent, em64, 64 * units));
  font->descent_ = static_cast<int>(scaled(descent, em64, 64 * units));

  const Font* opened = font.get();
  fonts_.emplace(key, std::move(font));
  return opened;
}

}  // namespace vexor::fonts
