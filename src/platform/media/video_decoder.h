// Inside the media module: the video decoder behind VideoReader.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/media/media_module.h"

namespace vexor::media {

// Holds all decoding state behind a pointer to State. Instances come only from open, which returns
// null with a message on failure, and they cannot be copied.
class VideoDecoder {
 public:
  static std::unique_ptr<VideoDecoder> open(const MediaSource& source, std::string* error);
  ~VideoDecoder();
  VideoDecoder(const VideoDecoder&) = delete;
  VideoDecoder& operator=(const VideoDecoder&) = delete;

  double duration_seconds() const;
  bool advance_to(double seconds);
  bool has_picture() const;
  bool picture(int width, int height, std::vector<uint32_t>* out);
  bool rewind();

 private:
  struct State;
  // Private, so only open can build a decoder whose stream and frames were checked.
  explicit VideoDecoder(std::unique_ptr<State> state);
  std::unique_ptr<State> s_;
};

}  // namespace vexor::media
