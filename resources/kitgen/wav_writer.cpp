// The kit's sounds, 16-bit mono PCM at 22050 Hz.
// sounds/null_.wav: a tenth of a second of silence. Elements name it to say
// they have no sound.
// sounds/default_.wav: one second of a soft chord of 220 and 330 Hz; both
// tones complete whole cycles in the second, so it loops without a click.
#include <cmath>
#include <numbers>

#include "kitgen.h"

namespace kitgen {

namespace {

constexpr uint32_t kSampleRate = 22050;
constexpr uint16_t kChannels = 1;
constexpr uint16_t kBitsPerSample = 16;
constexpr uint32_t kNullSamples = kSampleRate / 10;
constexpr double kToneFrequencies[] = {220.0, 330.0};
constexpr double kToneAmplitude = 6000.0;  // per tone, of 32767

void put_tag(Bytes& out, const char (&tag)[5]) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(tag[i]));
}

Bytes wave_file(const std::vector<int16_t>& samples) {
  constexpr uint16_t block_align = kChannels * kBitsPerSample / 8;
  const uint32_t data_bytes = static_cast<uint32_t>(samples.size()) * block_align;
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
  for (int16_t s : samples) put_u16(out, static_cast<uint16_t>(s));
  return out;
}

}  // namespace

Bytes make_null_sound() { return wave_file(std::vector<int16_t>(kNullSamples, 0)); }

Bytes make_default_sound() {
  std::vector<int16_t> samples(kSampleRate);
  for (size_t i = 0; i < samples.size(); ++i) {
    const double t = static_cast<double>(i) / kSampleRate;
    double v = 0;
    for (double f : kToneFrequencies) v += kToneAmplitude * std::sin(2 * std::numbers::pi * f * t);
    samples[i] = static_cast<int16_t>(std::lround(v));
  }
  return wave_file(samples);
}

}  // namespace kitgen
