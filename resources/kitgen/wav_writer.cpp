// sounds/null_.wav: a tenth of a second of silence, 16-bit mono PCM at
// 22050 Hz. Elements name it to say they have no sound.
#include "kitgen.h"

namespace kitgen {

namespace {

constexpr uint32_t kSampleRate = 22050;
constexpr uint16_t kChannels = 1;
constexpr uint16_t kBitsPerSample = 16;
constexpr uint32_t kSamples = kSampleRate / 10;

void put_tag(Bytes& out, const char (&tag)[5]) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(tag[i]));
}

}  // namespace

Bytes make_null_sound() {
  constexpr uint16_t block_align = kChannels * kBitsPerSample / 8;
  constexpr uint32_t data_bytes = kSamples * block_align;
  Bytes out;
  put_tag(out, "RIFF");
  put_u32(out, 36 + data_bytes);
  put_tag(out, "WAVE");
  put_tag(out, "fmt ");
  put_u32(out, 16);
  put_u16(out, 1);  // PCM
  put_u16(out, kChannels);
  put_u32(out, kSampleRate);
  put_u32(out, kSampleRate * block_align);
  put_u16(out, block_align);
  put_u16(out, kBitsPerSample);
  put_tag(out, "data");
  put_u32(out, data_bytes);
  out.resize(out.size() + data_bytes, 0);
  return out;
}

}  // namespace kitgen
