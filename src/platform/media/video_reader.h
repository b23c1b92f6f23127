// Pictures of a video file, decoded in order as playback time passes and
// scaled to the size they are shown at. The sound track is read separately
// (media_audio.h).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/fs/fs.h"

namespace vexor::media {

struct MediaModuleCalls;

// The largest picture side a video may have, and the most pixels: the
// decoders refuse larger pictures before making their buffers, so a header
// cannot make them hold gigabytes.
inline constexpr int kMaxVideoSide = 8192;
inline constexpr int64_t kMaxVideoPixels = int64_t{2048} * 2048;

class VideoReader {
 public:
  // Null with a message when the file cannot be opened or holds no video
  // stream that can be decoded.
  static std::unique_ptr<VideoReader> open(const std::string& path, std::string* error);
  ~VideoReader();
  VideoReader(const VideoReader&) = delete;
  VideoReader& operator=(const VideoReader&) = delete;

  // How long the file says it plays; 0 when it does not say.
  double duration_seconds() const;
  // Decodes every picture due at or before `seconds` from the start; false
  // once the last picture has been shown for its whole duration.
  bool advance_to(double seconds);
  // True once a picture has been decoded.
  bool has_picture() const;
  // The current picture scaled to width x height, 0x00RRGGBB per pixel, row
  // after row; false when there is none or it cannot be scaled.
  bool picture(int width, int height, std::vector<uint32_t>* out);
  // Back to the first picture, for the next repetition; false when the file
  // cannot be read again.
  bool rewind();

 private:
  // The file, a decoder of the media module reading it, and the module's
  // calls; the decoder is closed before the file.
  VideoReader(fs::OpenFile file, void* video, const MediaModuleCalls* calls)
      : file_(std::move(file)), video_(video), calls_(calls) {}
  fs::OpenFile file_;
  void* video_;
  const MediaModuleCalls* calls_;
};

}  // namespace vexor::media
