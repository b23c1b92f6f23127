/*
 * Builds seed inputs byte by byte for formats the engine only reads, using local helpers that
 * append little-endian 16- and 32-bit values and raw text. bmp_image lays out a BMP file header,
 * one of two info headers, a palette and padded pixel rows filled with a pattern. x_binary_body
 * scans X file text once and emits one binary token record per token. x_compressed_file writes an
 * X header, then deflates the body in blocks, each block primed with the body bytes before it. The
 * functions share no state and each returns a new vector.
 */
#include "seed_formats.h"

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

namespace vexor::fuzz {

namespace {

// Appends the low 16 bits of v, low byte first; any higher bits are dropped.
void put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

// Low half first, so 0x12345678 is written as 78 56 34 12.
void put32(std::vector<uint8_t>& out, uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

void put_text(std::vector<uint8_t>& out, std::string_view text) { out.insert(out.end(), text.begin(), text.end()); }

// Binary X token codes.
enum : uint16_t {
  kName = 1,
  kString = 2,
  kInteger = 3,
  kGuid = 5,
  kFloatList = 7,
  kOpenBrace = 10,
  kCloseBrace = 11,
  kComma = 19,
  kSemicolon = 20,
  kTemplate = 31,
};

// strchr also matches the string's terminating NUL, so a '\0' byte in the text ends a word too.
bool ends_word(char c) { return std::isspace(static_cast<unsigned char>(c)) || std::strchr("{};,<>\"#", c); }

// Uncompressed bytes per compressed block, and the largest dictionary handed to the next block.
constexpr size_t kMszipBlockBytes = 32768;

}  // namespace

std::vector<uint8_t> bmp_image(int width, int height, int bits, bool top_down, bool core_header) {
  const uint32_t header_bytes = core_header ? 12 : 40;
  // Only depths up to 8 carry a palette: 1, 4 and 8 bits give 2, 16 and 256 entries.
  const uint32_t palette_entries = bits <= 8 ? 1u << bits : 0;
  const uint32_t entry_bytes = core_header ? 3 : 4;
  // Row bytes rounded up to a multiple of four: width 3 at 24 bits is 72 bits, (72+31)/32*4 = 12
  // bytes.
  const uint32_t stride = (static_cast<uint32_t>(width) * bits + 31) / 32 * 4;
  // With 8 bits and the 40-byte header: 14 + 40 + 256*4 = 1078.
  const uint32_t pixel_offset = 14 + header_bytes + palette_entries * entry_bytes;
  std::vector<uint8_t> f;
  put_text(f, "BM");
  put32(f, pixel_offset + stride * height);
  put32(f, 0);
  put32(f, pixel_offset);
  put32(f, header_bytes);
  if (core_header) {
    put16(f, width);
    put16(f, height);
    put16(f, 1);
    put16(f, bits);
  } else {
    put32(f, width);
    // A negative height marks rows stored top first; the cast keeps its two's-complement bits.
    put32(f, static_cast<uint32_t>(top_down ? -height : height));
    put16(f, 1);
    put16(f, bits);
    for (int i = 0; i < 6; ++i) put32(f, 0);  // uncompressed, sizes and palette counts left to the reader
  }
  for (uint32_t i = 0; i < palette_entries; ++i) {
    // The first colour component rises from 0 to 255 and the second falls; the third, i*37, wraps
    // modulo 256.
    uint8_t level = static_cast<uint8_t>(i * 255 / std::max(1u, palette_entries - 1));
    f.insert(f.end(), {level, static_cast<uint8_t>(255 - level), static_cast<uint8_t>(i * 37)});
    if (!core_header) f.push_back(0);
  }
  for (int y = 0; y < height; ++y) {
    std::vector<uint8_t> row(stride, 0);
    for (int x = 0; x < width; ++x) {
      // Low bits of v pick each pixel: at 1 bit the leftmost pixel is the most significant bit, at
      // 4 bits the even pixel takes the high nibble.
      const uint32_t v = static_cast<uint32_t>(x * 7 + y * 13);
      switch (bits) {
        case 1: row[x / 8] |= static_cast<uint8_t>((v & 1) << (7 - x % 8)); break;
        case 4: row[x / 2] |= static_cast<uint8_t>((v & 15) << (x % 2 ? 0 : 4)); break;
        case 8: row[x] = static_cast<uint8_t>(v); break;
        default:
          // Depths above 8 write bits/8 bytes per pixel, byte c holding v*(c+1) truncated to 8
          // bits.
          for (int c = 0; c < bits / 8; ++c) row[x * (bits / 8) + c] = static_cast<uint8_t>(v * (c + 1));
      }
    }
    f.insert(f.end(), row.begin(), row.end());
  }
  return f;
}

std::vector<uint8_t> x_binary_body(std::string_view s) {
  std::vector<uint8_t> out;
  size_t i = 0;
  while (i < s.size()) {
    const char c = s[i];
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
    } else if (c == '#' || s.substr(i, 2) == "//") {
      while (i < s.size() && s[i] != '\n') ++i;
    } else if (c == '{' || c == '}' || c == ',' || c == ';') {
      put16(out, c == '{' ? kOpenBrace : c == '}' ? kCloseBrace : c == ',' ? kComma : kSemicolon);
      ++i;
    } else if (c == '<') {
      while (i < s.size() && s[i] != '>') ++i;
      // Steps past the closing '>'; with no '>' i ends one past the text, which still ends the
      // loop.
      ++i;
      put16(out, kGuid);
      // The GUID text is dropped: the token carries 16 zero bytes.
      out.insert(out.end(), 16, 0);
    } else if (c == '"') {
      const size_t end = s.find('"', i + 1);
      // With no closing quote end is npos, so substr takes the rest of the text and i jumps to the
      // end.
      const std::string_view text = s.substr(i + 1, end - i - 1);
      put16(out, kString);
      put32(out, static_cast<uint32_t>(text.size()));
      put_text(out, text);
      i = end == std::string_view::npos ? s.size() : end + 1;
    } else {
      const size_t start = i;
      while (i < s.size() && !ends_word(s[i])) ++i;
      const std::string word(s.substr(start, i - start));
      // "12" is an integer; "-3", "1.5" and "1e2" go to the float case, since '-', '.', 'e' or 'E'
      // anywhere makes a float.
      const bool numeric = std::isdigit(static_cast<unsigned char>(word[0])) || word[0] == '-' || word[0] == '.';
      if (word == "template") {
        put16(out, kTemplate);
      } else if (numeric && word.find_first_of(".eE-") == std::string::npos) {
        put16(out, kInteger);
        // strtoul stops at the first non-digit, so "12ab" is stored as 12.
        put32(out, static_cast<uint32_t>(std::strtoul(word.c_str(), nullptr, 10)));
      } else if (numeric) {
        const float v = std::strtof(word.c_str(), nullptr);
        uint32_t bits;
        // The float's bits are copied unchanged and sent as a float list with a count of 1.
        std::memcpy(&bits, &v, 4);
        put16(out, kFloatList);
        put32(out, 1);
        put32(out, bits);
      } else {
        // Any other word, keywords included, becomes a name record: code, byte count, text.
        put16(out, kName);
        put32(out, static_cast<uint32_t>(word.size()));
        put_text(out, word);
      }
    }
  }
  return out;
}

std::vector<uint8_t> x_compressed_file(std::string_view form, const std::vector<uint8_t>& body) {
  std::vector<uint8_t> f;
  put_text(f, "xof 0303");
  put_text(f, form);
  put_text(f, "0032");
  // The declared size counts the 16 header bytes: a 100-byte body gives 116.
  put32(f, static_cast<uint32_t>(16 + body.size()));
  for (size_t at = 0; at < body.size(); at += kMszipBlockBytes) {
    const size_t n = std::min(kMszipBlockBytes, body.size() - at);
    z_stream z{};
    // Negative window bits give raw deflate with no zlib header or checksum.
    deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    const size_t window = std::min(at, kMszipBlockBytes);
    // Blocks after the first get up to the preceding 32 KiB of body as a dictionary, so a reader
    // has to inflate them in order.
    if (window > 0) deflateSetDictionary(&z, body.data() + at - window, static_cast<uInt>(window));
    // deflateBound makes the buffer large enough for one Z_FINISH call to compress the whole
    // block.
    std::vector<uint8_t> packed(deflateBound(&z, static_cast<uLong>(n)));
    z.next_in = const_cast<Bytef*>(body.data() + at);
    z.avail_in = static_cast<uInt>(n);
    z.next_out = packed.data();
    z.avail_out = static_cast<uInt>(packed.size());
    deflate(&z, Z_FINISH);
    packed.resize(packed.size() - z.avail_out);
    deflateEnd(&z);
    put16(f, static_cast<uint32_t>(n));
    // The compressed size includes the 2-byte "CK" tag that follows it.
    put16(f, static_cast<uint32_t>(packed.size() + 2));
    put_text(f, "CK");
    f.insert(f.end(), packed.begin(), packed.end());
  }
  return f;
}

}  // namespace vexor::fuzz
