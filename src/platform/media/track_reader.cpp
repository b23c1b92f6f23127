/*
 * Opens a file through the media module and reads its sound track. open ties together the open
 * file, the module's track handle and its calls. read forwards to the module until a status other
 * than kMore is seen. read_whole_track and decode_audio repeat read until the whole track is
 * gathered.
 */
#include "platform/media/media_audio.h"
#include "platform/media/media_file.h"
#include "platform/media/media_module.h"

namespace vexor::media {

namespace {

// The piece read at a time when a whole track is wanted.
constexpr size_t kWholeReadFrames = size_t{1} << 16;

}  // namespace

std::unique_ptr<TrackReader> TrackReader::open(const std::string& path, int rate, std::string* error) {
  const MediaModuleCalls* calls = media_module(error);
  if (!calls) return nullptr;
  std::optional<fs::OpenFile> file = open_media_file(path, error);
  if (!file) return nullptr;
  void* track = calls->track_open(source_of(*file, path), rate, error);
  if (!track) return nullptr;
  return std::unique_ptr<TrackReader>(new TrackReader(std::move(file), track, calls, rate));
}

TrackReader::~TrackReader() { calls_->track_close(track_); }

TrackStatus TrackReader::read(size_t max_frames, std::vector<int16_t>* out, std::string* error) {
  // Once the track has ended or failed, the module is not called again; each later read returns
  // the stored status and, on error, the stored message.
  if (last_ == TrackStatus::kMore) last_ = calls_->track_read(track_, max_frames, out, &last_error_);
  if (last_ == TrackStatus::kError) *error = last_error_;
  return last_;
}

std::optional<Pcm> read_whole_track(TrackReader& reader, std::string* error) {
  Pcm pcm;
  pcm.rate = reader.rate();
  for (;;) {
    // Each call appends to pcm.samples, so the pieces accumulate in order; kMore just loops again.
    const TrackStatus status = reader.read(kWholeReadFrames, &pcm.samples, error);
    if (status == TrackStatus::kError) return std::nullopt;
    if (status == TrackStatus::kEnd) return pcm;
  }
}

std::optional<Pcm> decode_audio(const std::string& path, int rate, std::string* error) {
  std::unique_ptr<TrackReader> reader = TrackReader::open(path, rate, error);
  if (!reader) return std::nullopt;
  return read_whole_track(*reader, error);
}

}  // namespace vexor::media
