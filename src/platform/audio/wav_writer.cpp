/*
 * Builds a complete 16-bit PCM WAV file in memory: a fixed 44-byte header (RIFF tag, format chunk,
 * data chunk) followed by the samples. Channel count and rate go into the header unchanged. The
 * returned vector is exactly header plus sample bytes.
 */
#include "platform/audio/wav_writer.h"

#include <cstring>

#include "platform/fs/byte_order.h"

namespace vexor::audio {

namespace {

constexpr size_t kHeaderBytes = 44;
constexpr uint16_t kBitsPerSample = 16;

// Copies only the four tag characters, so the literal's terminating null never lands in the
// header.
void put_tag(uint8_t* p, const char (&tag)[5]) { std::memcpy(p, tag, 4); }

void put_u16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

}  // namespace

std::vector<uint8_t> wav_file_image(std::span<const int16_t> samples, int channels, int rate) {
  const uint32_t data_bytes = static_cast<uint32_t>(samples.size_bytes());
  // Bytes per frame: stereo gives 2 * 16 / 8 = 4, so at 44100 Hz the byte rate stored below is
  // 176400.
  const uint16_t block_align = static_cast<uint16_t>(channels * kBitsPerSample / 8);
  std::vector<uint8_t> out(kHeaderBytes + data_bytes);
  uint8_t* p = out.data();
  put_tag(p, "RIFF");
  // The RIFF size counts everything after its own first 8 bytes: 36 + data_bytes, e.g. 2036 for
  // 1000 samples.
  store_le32(p + 4, static_cast<uint32_t>(kHeaderBytes - 8 + data_bytes));
  put_tag(p + 8, "WAVE");
  put_tag(p + 12, "fmt ");
  store_le32(p + 16, 16);
  put_u16(p + 20, 1);  // PCM
  put_u16(p + 22, static_cast<uint16_t>(channels));
  store_le32(p + 24, static_cast<uint32_t>(rate));
  store_le32(p + 28, static_cast<uint32_t>(rate) * block_align);
  put_u16(p + 32, block_align);
  put_u16(p + 34, kBitsPerSample);
  put_tag(p + 36, "data");
  store_le32(p + 40, data_bytes);
  // Each sample is written low byte first whatever the host order; the cast keeps the bit pattern
  // of negative samples.
  for (size_t i = 0; i < samples.size(); ++i) put_u16(p + kHeaderBytes + 2 * i, static_cast<uint16_t>(samples[i]));
  return out;
}

}  // namespace vexor::audio
