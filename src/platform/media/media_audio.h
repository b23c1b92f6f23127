// Sound tracks of media files: the first audio stream of a video or music
// file (through FFmpeg), and MIDI songs rendered through FluidSynth with a
// General MIDI sound font. A TrackReader decodes a track a piece at a time,
// so that a long one can start before the rest is decoded; decode_audio and
// render_midi read a whole track into memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/fs/fs.h"

namespace vexor::media {

struct MediaModuleCalls;

// Interleaved stereo 16-bit samples at `rate` Hz.
struct Pcm {
  std::vector<int16_t> samples;
  int rate = 0;
  size_t frames() const { return samples.size() / 2; }
};

// The longest track kept: ten minutes; the rest is cut off.
inline constexpr int kMaxTrackSeconds = 600;

enum class TrackStatus {
  kMore,   // more frames may follow
  kEnd,    // the track has ended; the frames of this read are its last
  kError,  // it cannot be decoded further; the message says why
};

// A track resampled to stereo at the rate asked for, read in pieces. Every
// piece continues the last: the pieces joined are the samples the whole
// track decodes to.
class TrackReader {
 public:
  // The file's first audio stream (a track that ends at once when it has
  // none); null with a message when the file cannot be opened.
  static std::unique_ptr<TrackReader> open(const std::string& path, int rate, std::string* error);
  // A MIDI song with the sound font at `sound_font`; null with a message
  // when either cannot be read.
  static std::unique_ptr<TrackReader> open_midi(const std::string& path, const std::string& sound_font, int rate,
                                                std::string* error);
  ~TrackReader();
  TrackReader(const TrackReader&) = delete;
  TrackReader& operator=(const TrackReader&) = delete;

  int rate() const { return rate_; }
  // Appends up to `max_frames` frames to `out`. After kEnd or kError every
  // further read appends nothing and says the same.
  TrackStatus read(size_t max_frames, std::vector<int16_t>* out, std::string* error);

 private:
  TrackReader(std::optional<fs::OpenFile> file, void* track, const MediaModuleCalls* calls, int rate)
      : file_(std::move(file)), track_(track), calls_(calls), rate_(rate) {}
  std::optional<fs::OpenFile> file_;  // what the decoder reads, kept open until it closes
  void* track_;
  const MediaModuleCalls* calls_;
  int rate_;
  TrackStatus last_ = TrackStatus::kMore;
  std::string last_error_;
};

// The whole of a reader's track; nullopt with a message when it fails.
std::optional<Pcm> read_whole_track(TrackReader& reader, std::string* error);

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
