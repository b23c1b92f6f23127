/*
 * Forwards each VideoReader call to the media module. open loads the module, opens the file and
 * asks the module for a video decoder over it. Every later member passes that decoder's handle to
 * the matching module call.
 */
#include "platform/media/video_reader.h"

#include "platform/media/media_file.h"
#include "platform/media/media_module.h"

namespace vexor::media {

std::unique_ptr<VideoReader> VideoReader::open(const std::string& path, std::string* error) {
  const MediaModuleCalls* calls = media_module(error);
  if (!calls) return nullptr;
  std::optional<fs::OpenFile> file = open_media_file(path, error);
  if (!file) return nullptr;
  void* video = calls->video_open(source_of(*file, path), error);
  if (!video) return nullptr;
  return std::unique_ptr<VideoReader>(new VideoReader(std::move(*file), video, calls));
}

// The destructor body runs before file_ is destroyed, so the decoder is closed while the file it
// reads is still open.
VideoReader::~VideoReader() { calls_->video_close(video_); }

double VideoReader::duration_seconds() const { return calls_->video_duration_seconds(video_); }

bool VideoReader::advance_to(double seconds) { return calls_->video_advance_to(video_, seconds); }

bool VideoReader::has_picture() const { return calls_->video_has_picture(video_); }

bool VideoReader::picture(int width, int height, std::vector<uint32_t>* out) {
  return calls_->video_picture(video_, width, height, out);
}

bool VideoReader::rewind() { return calls_->video_rewind(video_); }

}  // namespace vexor::media
