// WAV sound files: RIFF "WAVE" with PCM of 8 or 16 bits or IMA ADPCM, mono
// or stereo, decoded to 16-bit samples. Every file is untrusted: sizes and
// counts are checked, and a file that is not such a sound is refused whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace vexor {

// Sounds are read whole; anything larger is refused rather than half-read.
inline constexpr size_t kWavMaxFileBytes = size_t{32} << 20;
inline constexpr uint32_t kWavMinRate = 100;
inline constexpr uint32_t kWavMaxRate = 192000;

enum class WavStatus {
  kOk,
  kNotWav,       // no RIFF "WAVE" header, or no format or data chunk
  kUnsupported,  // another encoding, channel count, sample size or rate
  kBadFormat,    // a format chunk whose sizes contradict one another
  kEmpty,        // no whole sample frame in the data chunk
};

struct WavSound {
  WavStatus status = WavStatus::kNotWav;
  uint32_t rate = 0;                // sample frames per second
  int channels = 0;                 // 1 or 2
  std::vector<int16_t> samples;     // interleaved by channel
  size_t frames() const { return channels ? samples.size() / static_cast<size_t>(channels) : 0; }
};

// Decodes a WAV file image. A data chunk that runs past the end of the file
// is cut to the whole frames (or ADPCM blocks) that are there.
WavSound read_wav(std::span<const uint8_t> file);

}  // namespace vexor
