// Compressed X files: a 32-bit total size, then blocks of a 16-bit
// uncompressed size, a 16-bit compressed size and that many bytes: the
// letters "CK" and a raw deflate stream.
#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "platform/fs/byte_order.h"
#include "platform/rm/xfile_internal.h"

namespace vexor::rm::xfile {

namespace {
constexpr size_t kBlockHeaderBytes = 4;
constexpr size_t kMagicBytes = 2;
constexpr size_t kWindowBytes = 32768;
}  // namespace

std::vector<uint8_t> inflate_mszip(std::span<const uint8_t> body, uint32_t declared_total, std::string& error) {
  std::vector<uint8_t> out;
  if (declared_total < kHeaderBytes || declared_total - kHeaderBytes > kMaxInflatedBytes) {
    error = "compressed file declares an impossible size " + std::to_string(declared_total);
    return {};
  }
  const size_t expected = declared_total - kHeaderBytes;
  out.reserve(expected);
  size_t at = 0;
  while (at < body.size()) {
    if (body.size() - at < kBlockHeaderBytes + kMagicBytes) {
      error = "compressed block header cut short";
      return {};
    }
    const size_t block_out = load_le16(&body[at]);
    const size_t block_in = load_le16(&body[at + 2]);
    at += kBlockHeaderBytes;
    if (block_in < kMagicBytes || block_in > body.size() - at) {
      error = "compressed block runs past the end of the file";
      return {};
    }
    if (body[at] != 'C' || body[at + 1] != 'K') {
      error = "compressed block without its CK signature";
      return {};
    }
    if (out.size() + block_out > expected) {
      error = "compressed blocks inflate to more than the declared size";
      return {};
    }
    z_stream z{};
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK) {
      error = "cannot start decompression";
      return {};
    }
    const size_t window = std::min(out.size(), kWindowBytes);
    if (window > 0) inflateSetDictionary(&z, out.data() + out.size() - window, uInt(window));
    const size_t start = out.size();
    out.resize(start + block_out);
    z.next_in = const_cast<Bytef*>(&body[at + kMagicBytes]);
    z.avail_in = uInt(block_in - kMagicBytes);
    z.next_out = out.data() + start;
    z.avail_out = uInt(block_out);
    const int rc = inflate(&z, Z_FINISH);
    const size_t produced = block_out - z.avail_out;
    inflateEnd(&z);
    if (rc != Z_STREAM_END || produced != block_out) {
      error = "compressed block is corrupt or inflates to the wrong size";
      return {};
    }
    at += block_in;
  }
  if (out.size() != expected) {
    error = "compressed data inflate to " + std::to_string(out.size()) + " bytes, not the declared " +
            std::to_string(expected);
    return {};
  }
  return out;
}

}  // namespace vexor::rm::xfile
