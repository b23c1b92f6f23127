/*
 * Decodes a RIFF WAVE image into interleaved 16-bit samples. read_wav walks the chunks and keeps
 * the first format chunk and the first data chunk, each cut to the bytes present. parse_format
 * reads the fields, and the checked format then goes to decode_pcm or decode_adpcm. Any decoder
 * failure clears the samples, so only a fully decoded sound comes back with its rate and channels.
 */
#include "platform/formats/wav_reader.h"

#include <algorithm>
#include <array>
#include <optional>

#include "platform/fs/byte_order.h"

namespace vexor {

namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatImaAdpcm = 0x11;
constexpr uint16_t kFormatExtensible = 0xfffe;
constexpr size_t kChunkHeaderBytes = 8;
constexpr size_t kPcmFormatBytes = 16;
constexpr size_t kExtensibleFormatBytes = 40;
constexpr size_t kExtensibleSubformatAt = 24;
constexpr size_t kAdpcmSamplesPerBlockAt = 18;
constexpr size_t kAdpcmFormatBytes = 20;
constexpr size_t kAdpcmHeaderBytes = 4;  // per channel: predictor, step index, reserved
constexpr size_t kAdpcmWordBytes = 4;    // stereo data alternate channels every 4 bytes

struct Format {
  uint16_t tag = 0;
  int channels = 0;
  uint32_t rate = 0;
  uint16_t block_align = 0;
  uint16_t bits = 0;
  uint32_t samples_per_block = 0;  // ADPCM only
};

// Compares four bytes only; the literal's closing zero is not compared.
bool tag_is(const uint8_t* p, const char (&tag)[5]) { return std::equal(p, p + 4, tag); }

// The format chunk; an extensible header stands for the encoding its
// sub-format names.
std::optional<Format> parse_format(std::span<const uint8_t> c) {
  // Every encoding needs the 16 basic bytes; the longer extensible and ADPCM layouts are checked
  // only when the tag calls for them.
  if (c.size() < kPcmFormatBytes) return std::nullopt;
  Format f;
  f.tag = load_le16(c.data());
  f.channels = load_le16(c.data() + 2);
  f.rate = load_le32(c.data() + 4);
  f.block_align = load_le16(c.data() + 12);
  f.bits = load_le16(c.data() + 14);
  if (f.tag == kFormatExtensible) {
    if (c.size() < kExtensibleFormatBytes) return std::nullopt;
    f.tag = load_le16(c.data() + kExtensibleSubformatAt);
  }
  if (f.tag == kFormatImaAdpcm) {
    if (c.size() < kAdpcmFormatBytes) return std::nullopt;
    f.samples_per_block = load_le16(c.data() + kAdpcmSamplesPerBlockAt);
  }
  return f;
}

// Indexed by AdpcmChannel::index; the clamp to 0..88 in next keeps every lookup inside the 89
// entries.
constexpr std::array<int16_t, 89> kAdpcmSteps = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,    28,
    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,
    130,   143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,   494,
    544,   598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,
    2272,  2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,
    9493,  10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
constexpr std::array<int, 16> kAdpcmIndexChange = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};

struct AdpcmChannel {
  int predictor = 0;
  int index = 0;
  // Bits 0-2 add fractions of the step to step/8, and bit 3 gives the sign: with index 0 (step 7)
  // and nibble 7, diff is 0 + 1 + 3 + 7 = 11, and the index rises by 8.
  int16_t next(int nibble) {
    const int step = kAdpcmSteps[static_cast<size_t>(index)];
    int diff = step >> 3;
    if (nibble & 1) diff += step >> 2;
    if (nibble & 2) diff += step >> 1;
    if (nibble & 4) diff += step;
    predictor += (nibble & 8) ? -diff : diff;
    predictor = std::clamp(predictor, -32768, 32767);
    index = std::clamp(index + kAdpcmIndexChange[static_cast<size_t>(nibble)], 0, 88);
    return static_cast<int16_t>(predictor);
  }
};

WavStatus decode_pcm(const Format& f, std::span<const uint8_t> data, WavSound* out) {
  if (f.bits != 8 && f.bits != 16) return WavStatus::kUnsupported;
  const size_t bytes_per_sample = f.bits / 8u;
  // A block must be exactly one sample per channel, so stereo 16-bit needs block_align 4.
  if (f.block_align != bytes_per_sample * static_cast<size_t>(f.channels)) return WavStatus::kBadFormat;
  // Bytes past the last whole frame are dropped: 10 bytes of stereo 16-bit give 2 frames, 4
  // samples.
  const size_t count = data.size() / f.block_align * static_cast<size_t>(f.channels);
  out->samples.resize(count);
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* p = data.data() + i * bytes_per_sample;
    // 8-bit samples are unsigned around 128.
    out->samples[i] = f.bits == 8 ? static_cast<int16_t>((p[0] - 128) * 256) : static_cast<int16_t>(load_le16(p));
  }
  return WavStatus::kOk;
}

WavStatus decode_adpcm(const Format& f, std::span<const uint8_t> data, WavSound* out) {
  if (f.bits != 4) return WavStatus::kUnsupported;
  const size_t channels = static_cast<size_t>(f.channels);
  const size_t header = kAdpcmHeaderBytes * channels;
  // Stereo blocks hold whole 4-byte words per channel after the headers.
  if (f.block_align <= header || (f.block_align - header) % (kAdpcmWordBytes * channels) != 0)
    return WavStatus::kBadFormat;
  // One header sample plus two per data byte per channel: mono 256-byte blocks give (256 - 4) * 2
  // + 1 = 505, and stereo 512-byte blocks give (512 - 8) * 2 / 2 + 1 = 505.
  const size_t per_block = (f.block_align - header) * 2 / channels + 1;
  if (f.samples_per_block != per_block) return WavStatus::kBadFormat;
  const size_t blocks = data.size() / f.block_align;
  out->samples.resize(blocks * per_block * channels);
  int16_t* dst = out->samples.data();
  for (size_t b = 0; b < blocks; ++b) {
    const uint8_t* block = data.data() + b * f.block_align;
    // Fresh state per block; two entries suffice because read_wav admits only one or two channels.
    std::array<AdpcmChannel, 2> ch;
    for (size_t c = 0; c < channels; ++c) {
      const uint8_t* h = block + c * kAdpcmHeaderBytes;
      ch[c].predictor = static_cast<int16_t>(load_le16(h));
      // An index past 88 would read beyond the step table, so the block is refused.
      if (h[2] > 88) return WavStatus::kBadFormat;
      ch[c].index = h[2];
      dst[c] = static_cast<int16_t>(ch[c].predictor);
    }
    // Each 4-byte word holds eight samples of one channel, low nibble first.
    const uint8_t* p = block + header;
    const size_t words = (f.block_align - header) / kAdpcmWordBytes / channels;
    for (size_t w = 0; w < words; ++w) {
      for (size_t c = 0; c < channels; ++c, p += kAdpcmWordBytes) {
        for (size_t k = 0; k < 8; ++k) {
          const int nibble = (p[k / 2] >> ((k & 1) * 4)) & 15;
          // The header predictor is sample 0, so nibble k of word w lands at frame 1 + 8w + k.
          dst[(1 + w * 8 + k) * channels + c] = ch[c].next(nibble);
        }
      }
    }
    dst += per_block * channels;
  }
  return WavStatus::kOk;
}

}  // namespace

WavSound read_wav(std::span<const uint8_t> file) {
  WavSound out;
  // Status stays kNotWav without the RIFF and WAVE tags.
  if (file.size() < 12 || !tag_is(file.data(), "RIFF") || !tag_is(file.data() + 8, "WAVE")) return out;
  std::optional<Format> format;
  bool format_seen = false;
  std::optional<std::span<const uint8_t>> data;
  // Chunks are padded to even sizes; the RIFF size is not trusted, the
  // file's own end is.
  for (size_t at = 12; at + kChunkHeaderBytes <= file.size();) {
    const uint8_t* h = file.data() + at;
    const size_t size = load_le32(h + 4);
    const size_t body = at + kChunkHeaderBytes;
    const size_t have = std::min(size, file.size() - body);
    // Only the first format and data chunks count; later ones are skipped.
    if (tag_is(h, "fmt ") && !format_seen) {
      format_seen = true;
      format = parse_format(file.subspan(body, have));
    } else if (tag_is(h, "data") && !data) {
      data = file.subspan(body, have);
    }
    // A cut chunk is the last one read. Otherwise the next chunk starts after the body and its pad
    // byte, so a 5-byte chunk at 12 moves on to 26.
    if (size > file.size() - body) break;
    at = body + size + (size & 1);
  }
  // A missing chunk leaves kNotWav; format_seen tells this apart from a format chunk too short to
  // parse.
  if (!format_seen || !data) return out;
  if (!format) {
    out.status = WavStatus::kBadFormat;
    return out;
  }
  const Format& f = *format;
  out.status = WavStatus::kUnsupported;
  if ((f.tag != kFormatPcm && f.tag != kFormatImaAdpcm) || f.channels < 1 || f.channels > 2 ||
      f.rate < kWavMinRate || f.rate > kWavMaxRate)
    return out;
  out.status = f.tag == kFormatPcm ? decode_pcm(f, *data, &out) : decode_adpcm(f, *data, &out);
  if (out.status != WavStatus::kOk) {
    out.samples.clear();
    return out;
  }
  // A data chunk shorter than one frame or block decodes to nothing.
  if (out.samples.empty()) {
    out.status = WavStatus::kEmpty;
    return out;
  }
  out.rate = f.rate;
  out.channels = f.channels;
  return out;
}

}  // namespace vexor
