/*
 * Decodes a sound track ahead of playback. keep_ahead pulls pieces from the reader into one reused
 * buffer and passes each non-empty piece to the sink until the lead is covered. finished compares
 * the decoded length with the time played.
 */
#include "platform/media/track_feed.h"

#include <cmath>

namespace vexor::media {

TrackFeed::TrackFeed(std::unique_ptr<TrackReader> reader, Sink sink)
    : reader_(std::move(reader)), sink_(std::move(sink)) {}

bool TrackFeed::keep_ahead(double played_seconds, std::string* error) {
  const double rate = reader_->rate();
  // For example, at 48000 Hz with 2 s played, wanted is ceil(2.5 × 48000) = 120000 frames, and
  // each piece asks for 12000.
  const auto wanted = static_cast<size_t>(std::ceil((played_seconds + kFeedLeadSeconds) * rate));
  const auto piece_frames = static_cast<size_t>(std::ceil(kFeedPieceSeconds * rate));
  while (!ended_ && frames_decoded_ < wanted) {
    piece_.clear();
    const TrackStatus status = reader_->read(piece_frames, &piece_, error);
    // Any status other than kMore stops all later reads, so a failed track also counts as ended.
    ended_ = status != TrackStatus::kMore;
    if (status == TrackStatus::kError) return false;
    frames_decoded_ += piece_.size() / 2;
    if (!piece_.empty()) sink_(piece_);
  }
  return true;
}

bool TrackFeed::finished(double played_seconds) const {
  return ended_ && played_seconds >= static_cast<double>(frames_decoded_) / reader_->rate();
}

}  // namespace vexor::media
