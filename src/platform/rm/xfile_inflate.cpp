// Compressed X files: a 32-bit total size, then blocks of a 16-bit
// uncompressed size, a 16-bit compressed size and that many bytes: the
// letters "CK" and a raw deflate stream.
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <optional>

#include "platform/fs/byte_order.h"
#include "platform/rm/xfile_internal.h"

namespace vexor::rm::xfile {

namespace {
constexpr size_t kBlockHeaderBytes = 4;
constexpr size_t kMagicBytes = 2;
constexpr size_t kWindowBytes = 32768;

struct Block {
  size_t at;   // the block's deflate stream, after its CK
  size_t in;   // its compressed bytes, without the CK
  size_t out;  // what it inflates to
};

// Walks the block headers without inflating anything: each must lie inside
// the file, start with CK and keep the total within the declared size, and
// together they must add up to it. Only then is memory set aside for the
// output, so a small file cannot make the reader reserve the 64 MB a
// header may claim.
std::optional<std::vector<Block>> block_layout(std::span<const uint8_t> body, size_t expected, std::string& error) {
  std::vector<Block> blocks;
  size_t at = 0, total = 0;
  while (at < body.size()) {
    if (body.size() - at < kBlockHeaderBytes + kMagicBytes) {
      error = "compressed block header cut short";
      return std::nullopt;
    }
    const size_t block_out = load_le16(&body[at]);
    const size_t block_in = load_le16(&body[at + 2]);
    at += kBlockHeaderBytes;
    if (block_in < kMagicBytes || block_in > body.size() - at) {
      error = "compressed block runs past the end of the file";
      return std::nullopt;
    }
    if (body[at] != 'C' || body[at + 1] != 'K') {
      error = "compressed block without its CK signature";
      return std::nullopt;
    }
    if (total + block_out > expected) {
      error = "compressed blocks inflate to more than the declared size";
      return std::nullopt;
    }
    blocks.push_back({at + kMagicBytes, block_in - kMagicBytes, block_out});
    total += block_out;
    at += block_in;
  }
  if (total != expected) {
    error = "compressed data inflate to " + std::to_string(total) + " bytes, not the declared " +
            std::to_string(expected);
    return std::nullopt;
  }
  return blocks;
}

}  // namespace

std::vector<uint8_t> inflate_mszip(std::span<const uint8_t> body, uint32_t declared_total, std::string& error) {
  if (declared_total < kHeaderBytes || declared_total - kHeaderBytes > kMaxInflatedBytes) {
    error = "compressed file declares an impossible size " + std::to_string(declared_total);
    return {};
  }
  const size_t expected = declared_total - kHeaderBytes;
  const std::optional<std::vector<Block>> blocks = block_layout(body, expected, error);
  if (!blocks) return {};
  std::vector<uint8_t> out(expected);
  size_t start = 0;
  for (const Block& b : *blocks) {
    z_stream z{};
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK) {
      error = "cannot start decompression";
      return {};
    }
    // Each block may refer back into the 32 KB before it.
    const size_t window = std::min(start, kWindowBytes);
    if (window > 0) inflateSetDictionary(&z, out.data() + start - window, uInt(window));
    z.next_in = const_cast<Bytef*>(&body[b.at]);
    z.avail_in = uInt(b.in);
    z.next_out = out.data() + start;
    z.avail_out = uInt(b.out);
    const int rc = inflate(&z, Z_FINISH);
    const size_t produced = b.out - z.avail_out;
    inflateEnd(&z);
    if (rc != Z_STREAM_END || produced != b.out) {
      error = "compressed block is corrupt or inflates to the wrong size";
      return {};
    }
    start += b.out;
  }
  return out;
}

}  // namespace vexor::rm::xfile
