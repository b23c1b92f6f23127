#include "platform/media/ffmpeg_input.h"

extern "C" {
#include <libavutil/error.h>
#include <libavutil/log.h>
}

namespace vexor::media {

namespace {

// A corrupt file can make a decoder refuse packet after packet; past this
// many refusals in a row it is given up.
constexpr int kMaxRefusedPackets = 64;

}  // namespace

FfmpegInput::~FfmpegInput() {
  av_frame_free(&frame);
  av_packet_free(&packet);
  avcodec_free_context(&codec);
  avformat_close_input(&format);
}

std::string error_text(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

std::unique_ptr<FfmpegInput> open_input(const std::string& path, AVMediaType type, std::string* error) {
  // The decoders' own remarks on damaged or unusual files would go to the
  // terminal; the engine reports failures itself.
  static const bool kQuiet = [] {
    av_log_set_level(AV_LOG_FATAL);
    return true;
  }();
  (void)kQuiet;
  auto in = std::make_unique<FfmpegInput>();
  int rc = avformat_open_input(&in->format, path.c_str(), nullptr, nullptr);
  if (rc < 0) {
    *error = "cannot open " + path + ": " + error_text(rc);
    return nullptr;
  }
  rc = avformat_find_stream_info(in->format, nullptr);
  if (rc < 0) {
    *error = "cannot read " + path + ": " + error_text(rc);
    return nullptr;
  }
  const AVCodec* codec = nullptr;
  const int stream = av_find_best_stream(in->format, type, -1, -1, &codec, 0);
  if (stream < 0 || !codec) return in;
  in->codec = avcodec_alloc_context3(codec);
  in->packet = av_packet_alloc();
  in->frame = av_frame_alloc();
  if (!in->codec || !in->packet || !in->frame) {
    *error = "out of memory opening " + path;
    return nullptr;
  }
  rc = avcodec_parameters_to_context(in->codec, in->format->streams[stream]->codecpar);
  if (rc >= 0) rc = avcodec_open2(in->codec, codec, nullptr);
  if (rc < 0) {
    *error = "cannot decode " + path + ": " + error_text(rc);
    return nullptr;
  }
  in->stream = stream;
  return in;
}

DecodeResult decode_next(FfmpegInput& in) {
  int refused = 0;
  for (;;) {
    int rc = avcodec_receive_frame(in.codec, in.frame);
    if (rc == 0) return DecodeResult::kFrame;
    if (rc == AVERROR_EOF) return DecodeResult::kEnd;
    if (rc != AVERROR(EAGAIN)) return DecodeResult::kError;
    if (in.input_ended) return DecodeResult::kEnd;
    rc = av_read_frame(in.format, in.packet);
    if (rc < 0) {
      // End of file or an unreadable tail: drain what the decoder holds.
      in.input_ended = true;
      avcodec_send_packet(in.codec, nullptr);
      continue;
    }
    if (in.packet->stream_index == in.stream) {
      rc = avcodec_send_packet(in.codec, in.packet);
      if (rc < 0 && rc != AVERROR(EAGAIN) && ++refused > kMaxRefusedPackets) {
        av_packet_unref(in.packet);
        return DecodeResult::kError;
      }
      if (rc >= 0) refused = 0;
    }
    av_packet_unref(in.packet);
  }
}

}  // namespace vexor::media
