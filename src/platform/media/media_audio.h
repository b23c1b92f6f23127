// Sound tracks of media files decoded whole into memory: the first audio
// stream of a video or music file (through FFmpeg), and MIDI songs rendered
// through FluidSynth with a General MIDI sound font. Cut-scenes and music
// are short enough to hold decoded, which keeps playback a plain voice.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vexor::media {

// Interleaved stereo 16-bit samples at `rate` Hz.
struct Pcm {
  std::vector<int16_t> samples;
  int rate = 0;
  size_t frames() const { return samples.size() / 2; }
};

// The longest track kept: ten minutes; the rest is cut off.
inline constexpr int kMaxTrackSeconds = 600;

// The file's first audio stream resampled to stereo at `rate` Hz. An empty
// Pcm when the file has no audio stream; nullopt with a message in `error`
// when the file cannot be opened or its sound cannot be decoded.
std::optional<Pcm> decode_audio(const std::string& path, int rate, std::string* error);

// True when the bytes begin a Standard MIDI File whose header and track
// chunks are whole (every chunk within the file).
bool is_whole_midi_file(const std::vector<uint8_t>& bytes);

// Renders a MIDI file at `rate` Hz with the sound font at `sound_font`;
// nullopt with a message when either cannot be read.
std::optional<Pcm> render_midi(const std::string& path, const std::string& sound_font, int rate,
                               std::string* error);

}  // namespace vexor::media
