#include "platform/media/ffmpeg_input.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "platform/log/engine_log.h"
#include "platform/media/video_reader.h"

extern "C" {
#include <libavutil/avstring.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
}

namespace vexor::media {

namespace {

// A corrupt file can make a decoder refuse packet after packet; past this
// many refusals in a row it is given up.
constexpr int kMaxRefusedPackets = 64;

// The containers a game's videos and music come in. Every other format is
// refused, playlists and concatenations that name further files above all:
// one naming itself is followed without end.
constexpr char kPlayedFormats[] = "avi,wav,mp3";

// What is read to tell a file's format and its streams: bytes, seconds of
// content and streams declared. A file needing more is refused.
constexpr int kIoBufferBytes = 64 << 10;
constexpr unsigned kProbeBytes = 1u << 20;
constexpr int64_t kProbeSeconds = 5;
constexpr int kMaxStreams = 16;

int read_source(void* opaque, uint8_t* buf, int size) {
  SourcePosition& p = *static_cast<SourcePosition*>(opaque);
  if (size <= 0 || p.at >= p.size) return AVERROR_EOF;
  const size_t want = static_cast<size_t>(std::min<int64_t>(size, p.size - p.at));
  for (;;) {
    const ssize_t n = ::pread(p.descriptor, buf, want, static_cast<off_t>(p.at));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return AVERROR(errno);
    if (n == 0) return AVERROR_EOF;
    p.at += n;
    return static_cast<int>(n);
  }
}

int64_t seek_source(void* opaque, int64_t offset, int whence) {
  SourcePosition& p = *static_cast<SourcePosition*>(opaque);
  whence &= ~AVSEEK_FORCE;
  if (whence == AVSEEK_SIZE) return p.size;
  int64_t base = 0;
  if (whence == SEEK_CUR) {
    base = p.at;
  } else if (whence == SEEK_END) {
    base = p.size;
  } else if (whence != SEEK_SET) {
    return AVERROR(EINVAL);
  }
  int64_t to = 0;
  if (__builtin_add_overflow(base, offset, &to) || to < 0) return AVERROR(EINVAL);
  p.at = to;
  return to;
}

// A demuxer asking for another file (a segment, a subtitle, a reference) is
// told no: the engine's file is the only one read.
int refuse_other_files(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) {
  return AVERROR(EPERM);
}

// The I/O context over the source, reading from its start.
bool make_io(const MediaSource& source, FfmpegInput* in) {
  in->position = {source.descriptor, static_cast<int64_t>(source.size), 0};
  auto* buffer = static_cast<uint8_t*>(av_malloc(kIoBufferBytes));
  if (!buffer) return false;
  in->io = avio_alloc_context(buffer, kIoBufferBytes, 0, &in->position, read_source, nullptr, seek_source);
  if (!in->io) av_free(buffer);
  return in->io != nullptr;
}

// The demuxer for the source, limited to the played formats and to what it
// may read and keep while finding the streams.
int open_format(const MediaSource& source, FfmpegInput* in, std::string* error) {
  const AVInputFormat* found = nullptr;
  int rc = av_probe_input_buffer2(in->io, &found, source.name.c_str(), nullptr, 0, kProbeBytes);
  if (rc < 0) {
    *error = "cannot open " + source.name + ": " + error_text(rc);
    return rc;
  }
  if (av_match_list(found->name, kPlayedFormats, ',') <= 0) {
    *error = source.name + " is not a video or sound the engine plays (" + found->name + ")";
    return AVERROR_INVALIDDATA;
  }
  in->format = avformat_alloc_context();
  if (!in->format) {
    *error = "out of memory opening " + source.name;
    return AVERROR(ENOMEM);
  }
  AVFormatContext* f = in->format;
  f->pb = in->io;
  f->flags |= AVFMT_FLAG_CUSTOM_IO;
  f->io_open = refuse_other_files;
  f->format_whitelist = av_strdup(kPlayedFormats);
  f->protocol_whitelist = av_strdup("");
  f->probesize = kProbeBytes;
  f->max_analyze_duration = kProbeSeconds * AV_TIME_BASE;
  f->max_streams = kMaxStreams;
  // A failed open frees the context and clears the pointer.
  rc = avformat_open_input(&in->format, source.name.c_str(), found, nullptr);
  if (rc < 0) {
    *error = "cannot open " + source.name + ": " + error_text(rc);
    return rc;
  }
  // The decoders tried while finding the streams refuse pictures larger
  // than the engine shows, as the one opened below does.
  std::vector<AVDictionary*> options(f->nb_streams, nullptr);
  for (AVDictionary*& o : options) av_dict_set_int(&o, "max_pixels", kMaxVideoPixels, 0);
  rc = avformat_find_stream_info(f, options.data());
  for (AVDictionary*& o : options) av_dict_free(&o);
  if (rc < 0) *error = "cannot read " + source.name + ": " + error_text(rc);
  return rc;
}

void ffmpeg_said(void* context, int level, const char* format, va_list args) {
  if (level > AV_LOG_VERBOSE || !platform::log_shows_library_messages()) return;
  char line[1024];
  int print_prefix = 1;
  av_log_format_line2(context, level, format, args, line, sizeof line, &print_prefix);
  platform::log_library("FFmpeg", line);
}

}  // namespace

FfmpegInput::~FfmpegInput() {
  av_frame_free(&frame);
  av_packet_free(&packet);
  avcodec_free_context(&codec);
  avformat_close_input(&format);
  if (io) av_freep(&io->buffer);
  avio_context_free(&io);
}

std::string error_text(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

std::unique_ptr<FfmpegInput> open_input(const MediaSource& source, AVMediaType type, std::string* error) {
  // The decoders' own remarks on damaged or unusual files go to the engine
  // log, not the terminal; the engine reports failures itself.
  static const bool kQuiet = [] {
    av_log_set_callback(ffmpeg_said);
    return true;
  }();
  (void)kQuiet;
  const std::string& path = source.name;
  auto in = std::make_unique<FfmpegInput>();
  if (!make_io(source, in.get())) {
    *error = "out of memory opening " + path;
    return nullptr;
  }
  if (open_format(source, in.get(), error) < 0) return nullptr;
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
  in->codec->max_pixels = kMaxVideoPixels;
  int rc = avcodec_parameters_to_context(in->codec, in->format->streams[stream]->codecpar);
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
