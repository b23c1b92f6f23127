// A sound track handed on piece by piece as it plays: a piece is decoded
// whenever less than the lead is decoded past the point played, so a long
// track starts at once and nothing waits for the whole of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "platform/media/media_audio.h"

namespace vexor::media {

// How far decoding keeps ahead of playback, and the piece decoded at a time.
inline constexpr double kFeedLeadSeconds = 0.5;
inline constexpr double kFeedPieceSeconds = 0.25;

class TrackFeed {
 public:
  // Takes each decoded piece (interleaved stereo at the reader's rate).
  using Sink = std::function<void(std::span<const int16_t> stereo)>;

  TrackFeed(std::unique_ptr<TrackReader> reader, Sink sink);

  // Decodes and hands on pieces until the lead past `played_seconds` is
  // decoded or the track has ended. False, with a message, when the track
  // fails: it ends where it failed.
  bool keep_ahead(double played_seconds, std::string* error);
  // True once the whole track is decoded and `played_seconds` reach its end.
  bool finished(double played_seconds) const;
  size_t frames_decoded() const { return frames_decoded_; }

 private:
  std::unique_ptr<TrackReader> reader_;
  Sink sink_;
  std::vector<int16_t> piece_;
  size_t frames_decoded_ = 0;
  bool ended_ = false;
};

}  // namespace vexor::media
