// The image of a 16-bit PCM WAV file, as the harness writes what a listener
// heard.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace vexor::audio {

std::vector<uint8_t> wav_file_image(std::span<const int16_t> samples, int channels, int rate);

}  // namespace vexor::audio
