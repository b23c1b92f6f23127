// Inside the media module: the decoders its calls lead to.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/media/media_audio.h"
#include "platform/media/media_module.h"

namespace vexor::media {

// A sound track decoded a piece at a time, as TrackReader reads it.
class TrackDecoder {
 public:
  virtual ~TrackDecoder() = default;
  virtual TrackStatus read(size_t max_frames, std::vector<int16_t>* out, std::string* error) = 0;
};

// Moves up to `max_frames` interleaved stereo frames from the front of
// `waiting` to the end of `out`: what a decoder made beyond a piece waits
// for the next one.
inline void hand_out(std::vector<int16_t>* waiting, size_t max_frames, std::vector<int16_t>* out) {
  const auto end = waiting->begin() + static_cast<std::ptrdiff_t>(2 * std::min(max_frames, waiting->size() / 2));
  out->insert(out->end(), waiting->begin(), end);
  waiting->erase(waiting->begin(), end);
}

// The first audio stream of a video or sound file, done with the codec
// libraries; a track that ends at once when the file has none.
std::unique_ptr<TrackDecoder> open_audio_track(const MediaSource& source, int rate, std::string* error);

// A whole MIDI file's bytes rendered with the sound font at `sound_font`;
// `path` names the song in messages.
std::unique_ptr<TrackDecoder> open_midi_track(const std::vector<uint8_t>& song, const std::string& path,
                                              const std::string& sound_font, int rate, std::string* error);

}  // namespace vexor::media
