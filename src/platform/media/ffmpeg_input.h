// The FFmpeg side shared by the media readers: a file the engine opened,
// read through an I/O context of the module's own (FFmpeg opens no file or
// protocol), with one decoder for its best stream of a kind, released as one.
#pragma once

#include <memory>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "platform/media/media_module.h"

namespace vexor::media {

// Where the I/O context is in the source.
struct SourcePosition {
  int descriptor = -1;
  int64_t size = 0;
  int64_t at = 0;
};

struct FfmpegInput {
  SourcePosition position;
  AVIOContext* io = nullptr;
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  AVPacket* packet = nullptr;
  AVFrame* frame = nullptr;
  int stream = -1;
  bool input_ended = false;  // the demuxer has no packet left; the decoder is draining
  ~FfmpegInput();
};

// Opens the source and a decoder for its best stream of `type`. Null with
// a message when the file cannot be opened or is of a format the engine
// does not play; a result whose `stream` is -1 when the file has no such
// stream.
std::unique_ptr<FfmpegInput> open_input(const MediaSource& source, AVMediaType type, std::string* error);

enum class DecodeResult { kFrame, kEnd, kError };

// The next decoded frame of the stream into `in.frame`; packets the decoder
// refuses are skipped (a damaged stretch loses its pictures, not the file).
DecodeResult decode_next(FfmpegInput& in);

// FFmpeg's text for an error code.
std::string error_text(int code);

}  // namespace vexor::media
