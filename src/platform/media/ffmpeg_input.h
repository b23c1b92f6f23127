// The FFmpeg side shared by the media readers: an opened file with one
// decoder for its best stream of a kind, released as one.
#pragma once

#include <memory>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace vexor::media {

struct FfmpegInput {
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  AVPacket* packet = nullptr;
  AVFrame* frame = nullptr;
  int stream = -1;
  bool input_ended = false;  // the demuxer has no packet left; the decoder is draining
  ~FfmpegInput();
};

// Opens `path` and a decoder for its best stream of `type`. Null with a
// message when the file cannot be opened; a result whose `stream` is -1
// when the file has no such stream.
std::unique_ptr<FfmpegInput> open_input(const std::string& path, AVMediaType type, std::string* error);

enum class DecodeResult { kFrame, kEnd, kError };

// The next decoded frame of the stream into `in.frame`; packets the decoder
// refuses are skipped (a damaged stretch loses its pictures, not the file).
DecodeResult decode_next(FfmpegInput& in);

// FFmpeg's text for an error code.
std::string error_text(int code);

}  // namespace vexor::media
