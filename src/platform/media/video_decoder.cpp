/*
 * Decodes the pictures of one video stream with FFmpeg and scales them for display. State holds
 * two frames: next, the latest decoded picture that is not yet due, and shown, the one on screen.
 * advance_to decodes one picture at a time into next and moves it to shown once its time is
 * reached. picture scales shown to BGR0 pixels through a cached swscale context. rewind reopens
 * the source and resets the counters and timing that depend on decoding order.
 */
#include "platform/media/video_decoder.h"
#include "platform/media/video_reader.h"

#include "platform/media/ffmpeg_input.h"

extern "C" {
#include <libswscale/swscale.h>
}

namespace vexor::media {

namespace {

// Frame time used when the stream gives no usable rate.
constexpr double kDefaultFrameSeconds = 1.0 / 25;

struct Scaler {
  SwsContext* sws = nullptr;
  ~Scaler() { sws_freeContext(sws); }
};

// Allocates on construction; open reports a null frame as out of memory.
struct FrameOwner {
  AVFrame* frame = av_frame_alloc();
  ~FrameOwner() { av_frame_free(&frame); }
};

}  // namespace

struct VideoDecoder::State {
  MediaSource source;
  std::unique_ptr<FfmpegInput> in;
  FrameOwner shown;          // the picture on screen
  FrameOwner next;           // decoded, not yet due
  bool next_ready = false;
  bool ended = false;        // no picture left to decode
  double time_base = 0;
  int64_t start_pts = 0;
  double frame_seconds = kDefaultFrameSeconds;
  double end_seconds = 0;    // when the last decoded picture stops being due
  int64_t counted = 0;       // pictures decoded, for streams without timestamps
  Scaler scaler;

  double seconds_of(const AVFrame* f) const {
    const int64_t pts = f->best_effort_timestamp;
    // Without a timestamp, the n-th decoded picture is placed at (n-1) frame times; decode_one has
    // already counted it, so the first picture lands at 0.
    if (pts == AV_NOPTS_VALUE) return static_cast<double>(counted - 1) * frame_seconds;
    // For example, pts 3003 with start 0 and a time base of 1/90000 gives about 0.0334 s.
    return static_cast<double>(pts - start_pts) * time_base;
  }

  bool decode_one() {
    const DecodeResult got = decode_next(*in);
    if (got != DecodeResult::kFrame) return false;
    // An oversized or empty picture is dropped, and returning false ends decoding just as the end
    // of the stream does.
    if (in->frame->width <= 0 || in->frame->height <= 0 || in->frame->width > kMaxVideoSide ||
        in->frame->height > kMaxVideoSide) {
      av_frame_unref(in->frame);
      return false;
    }
    ++counted;
    av_frame_unref(next.frame);
    av_frame_move_ref(next.frame, in->frame);
    // Takes the maximum, so an out-of-order timestamp cannot pull the end earlier.
    end_seconds = std::max(end_seconds, seconds_of(next.frame) + frame_seconds);
    return true;
  }
};

VideoDecoder::VideoDecoder(std::unique_ptr<State> state) : s_(std::move(state)) {}
VideoDecoder::~VideoDecoder() = default;

std::unique_ptr<VideoDecoder> VideoDecoder::open(const MediaSource& source, std::string* error) {
  auto s = std::make_unique<State>();
  s->source = source;
  const std::string& path = source.name;
  s->in = open_input(source, AVMEDIA_TYPE_VIDEO, error);
  if (!s->in) return nullptr;
  if (s->in->stream < 0) {
    *error = path + " holds no video";
    return nullptr;
  }
  const AVStream* stream = s->in->format->streams[s->in->stream];
  s->time_base = av_q2d(stream->time_base);
  s->start_pts = stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time;
  // Prefers the average rate; 30000/1001 gives a frame time of about 0.0334 s.
  AVRational rate = stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
  if (rate.num > 0 && rate.den > 0) s->frame_seconds = av_q2d(av_inv_q(rate));
  // A zero frame time, or one longer than a second, is treated as unusable.
  if (!s->frame_seconds || s->frame_seconds > 1) s->frame_seconds = kDefaultFrameSeconds;
  if (!s->shown.frame || !s->next.frame) {
    *error = "out of memory opening " + path;
    return nullptr;
  }
  return std::unique_ptr<VideoDecoder>(new VideoDecoder(std::move(s)));
}

double VideoDecoder::duration_seconds() const {
  const AVFormatContext* f = s_->in->format;
  // The container duration is in AV_TIME_BASE units; the stream's is in its own time base.
  if (f->duration != AV_NOPTS_VALUE && f->duration > 0) return static_cast<double>(f->duration) / AV_TIME_BASE;
  const AVStream* stream = f->streams[s_->in->stream];
  if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
    return static_cast<double>(stream->duration) * s_->time_base;
  return 0;
}

bool VideoDecoder::advance_to(double seconds) {
  State& s = *s_;
  for (;;) {
    // Keeps at most one picture decoded ahead; a failed decode leaves the stream ended until
    // rewind.
    if (!s.next_ready && !s.ended) {
      s.next_ready = s.decode_one();
      s.ended = !s.next_ready;
    }
    if (!s.next_ready) break;
    // The first picture is shown at once, whatever its timestamp.
    if (s.shown.frame->width > 0 && s.seconds_of(s.next.frame) > seconds) break;
    av_frame_unref(s.shown.frame);
    av_frame_move_ref(s.shown.frame, s.next.frame);
    s.next_ready = false;
  }
  // Playback continues until decoding has ended and `seconds` has passed the end of the last
  // picture.
  return !(s.ended && seconds >= s.end_seconds);
}

bool VideoDecoder::has_picture() const { return s_->shown.frame->width > 0; }

bool VideoDecoder::picture(int width, int height, std::vector<uint32_t>* out) {
  State& s = *s_;
  const AVFrame* f = s.shown.frame;
  if (f->width <= 0 || width <= 0 || height <= 0 || width > kMaxVideoSide || height > kMaxVideoSide) return false;
  // Reuses the context while sizes and formats stay the same, and replaces it otherwise.
  s.scaler.sws = sws_getCachedContext(s.scaler.sws, f->width, f->height, static_cast<AVPixelFormat>(f->format),
                                      width, height, AV_PIX_FMT_BGR0, SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (!s.scaler.sws) return false;
  out->assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
  uint8_t* dst[4] = {reinterpret_cast<uint8_t*>(out->data()), nullptr, nullptr, nullptr};
  const int dst_stride[4] = {width * 4, 0, 0, 0};
  // Succeeds only when every output row was written.
  return sws_scale(s.scaler.sws, f->data, f->linesize, 0, f->height, dst, dst_stride) == height;
}

bool VideoDecoder::rewind() {
  State& s = *s_;
  std::string error;
  std::unique_ptr<FfmpegInput> in = open_input(s.source, AVMEDIA_TYPE_VIDEO, &error);
  // The reopened input must choose the same stream, or the timing set by open would not apply.
  if (!in || in->stream != s.in->stream) return false;
  s.in = std::move(in);
  // With shown cleared, has_picture is false and the next advance_to shows the first picture at
  // once.
  av_frame_unref(s.shown.frame);
  av_frame_unref(s.next.frame);
  s.next_ready = false;
  s.ended = false;
  s.end_seconds = 0;
  s.counted = 0;
  return true;
}

}  // namespace vexor::media
