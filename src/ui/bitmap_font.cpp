/*
 * Reads and checks a bitmap font file and keeps the one font the text code draws with. parse_font
 * validates the header and all 256 glyph entries into a local BitmapFont, and moves it into the
 * caller's font only when every check passes. font_load reads the file from the data folder and
 * replaces current_font() only on success. ink() then answers pixel queries against the stored
 * glyph strip.
 */
#include "ui/bitmap_font.h"

#include "core/engine_state.h"
#include "platform/fs/byte_order.h"
#include "platform/fs/fs.h"

namespace vexor::ui {

namespace {

constexpr int kMaxGlyphHeight = 64;
// This is the read cap for a font file: the fixed header up to the strip plus the largest allowed
// strip, 2867 + 6000 = 8867 bytes.
constexpr size_t kFontFileMaxBytes = font_file::kStrip + font_file::kStripMaxBytes;

}  // namespace

bool BitmapFont::ink(int k, int column, int row) const {
  if (k < 0 || k > 255 || column < 0 || column >= widths[k] || row < 0 || row >= height) return false;
  // Glyphs lie side by side in each strip row, most significant bit first. A glyph at bit 10,
  // column 3, row 2 reads byte 2 * stride + 1 with mask 0x80 >> 5.
  const int bit = positions[k] + column;
  const size_t at = static_cast<size_t>(row) * stride + static_cast<size_t>(bit >> 3);
  return at < strip.size() && (strip[at] & (0x80 >> (bit & 7)));
}

bool parse_font(std::span<const uint8_t> file, bool small, BitmapFont* out, std::string* error) {
  namespace ff = font_file;
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  // Every fixed header field lies below kStrip, so this one size check guards all the fixed-offset
  // reads that follow.
  if (file.size() < ff::kStrip) return fail("too short for a font header (" + std::to_string(file.size()) + " bytes)");
  const uint8_t* p = file.data();
  BitmapFont f;
  f.width_mode = p[ff::kWidthMode];
  f.height = load_le16(p + ff::kHeight);
  f.stride = load_le16(p + ff::kStride);
  f.space_width = load_le16(p + ff::kSpaceWidth);
  if (f.height < 1 || f.height > kMaxGlyphHeight) return fail("glyph height " + std::to_string(f.height) + " is not 1..64");
  const size_t strip_bytes = static_cast<size_t>(f.height) * static_cast<size_t>(f.stride);
  // Stride must be at least one byte and the whole strip at most 6000 bytes; a 16-row font can
  // have a stride of at most 375 bytes.
  if (f.stride < 1 || strip_bytes > ff::kStripMaxBytes)
    return fail("glyph strip of " + std::to_string(f.height) + " rows of " + std::to_string(f.stride) +
                " bytes does not fit 6000 bytes");
  if (file.size() < ff::kStrip + strip_bytes) return fail("glyph strip cut short");
  for (int k = 0; k < 256; ++k) {
    f.widths[k] = p[ff::kWidths + k];
    f.positions[k] = load_le16(p + ff::kPositions + 2 * k);
    f.metric_a[k] = load_le_int32(p + ff::kMetricA + 4 * k);
    f.metric_b[k] = load_le_int32(p + ff::kMetricB + 4 * k);
    if (f.widths[k] > ff::kMaxGlyphWidth)
      return fail("glyph " + std::to_string(k) + " is " + std::to_string(f.widths[k]) + " pixels wide (24 at most)");
    // A glyph must end inside one row of stride * 8 bits. With stride 100, a glyph at bit 790 that
    // is 12 wide ends at 802 and is refused. Zero-width glyphs skip this check.
    if (f.widths[k] && size_t{f.positions[k]} + f.widths[k] > size_t(f.stride) * 8)
      return fail("glyph " + std::to_string(k) + " lies beyond the strip row");
  }
  f.strip.assign(p + ff::kStrip, p + ff::kStrip + strip_bytes);
  // The engine chooses gap and spacing itself; the header's are not used.
  f.line_gap = small ? 2 : 1;
  f.spacing = small ? 0 : 2;
  f.loaded = true;
  *out = std::move(f);
  return true;
}

BitmapFont& current_font() {
  // This is a function-local static, built empty (loaded false) on first use and shared by every
  // caller after that.
  static BitmapFont font;
  return font;
}

bool font_load(bool small, std::string* error) {
  const std::string path = engine().data_folder + (small ? "font8.fnt" : "font.fnt");
  auto bytes = fs::read_bytes(path, kFontFileMaxBytes);
  std::string why;
  BitmapFont font;
  if (!bytes) {
    why = "missing or unreadable";
  } else if (parse_font(*bytes, small, &font, &why)) {
    // Only a fully parsed font replaces the one in use, so any failure leaves the current font as
    // it was.
    current_font() = std::move(font);
    return true;
  }
  if (error) *error = "The font file " + path + " is damaged: " + why;
  // When the read failed, this overwrites the line above, so a missing file reports "is missing or
  // unreadable" rather than "is damaged".
  if (!bytes && error) *error = "The font file " + path + " is " + why;
  return false;
}

}  // namespace vexor::ui
