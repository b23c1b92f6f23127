#include <algorithm>

#include "platform/media/ffmpeg_input.h"
#include "platform/media/module_decoders.h"

extern "C" {
#include <libswresample/swresample.h>
}

namespace vexor::media {

namespace {

struct Resampler {
  SwrContext* swr = nullptr;
  ~Resampler() { swr_free(&swr); }
};

// Converts `in_frames` frames (none: what the resampler still holds) and
// appends them to `out`, `room` frames at most; false when the resampler
// fails. The room is cut to what the track may still take: a long frame of
// a track at a low rate would otherwise ask for gigabytes at once.
bool convert(SwrContext* swr, const uint8_t** in, int in_frames, size_t room_left, std::vector<int16_t>* out) {
  const int wanted = swr_get_out_samples(swr, in_frames);
  if (wanted < 0) return false;
  const int room = static_cast<int>(std::min(static_cast<size_t>(wanted), room_left));
  if (room == 0) return true;
  const size_t start = out->size();
  out->resize(start + 2 * static_cast<size_t>(room));
  uint8_t* dst = reinterpret_cast<uint8_t*>(out->data() + start);
  const int made = swr_convert(swr, &dst, room, in, in_frames);
  if (made < 0) {
    out->resize(start);
    return false;
  }
  out->resize(start + 2 * static_cast<size_t>(made));
  return true;
}

// The file's first audio stream, decoded and resampled one codec frame at a
// time as pieces are asked for; what a frame gives beyond the piece waits
// for the next one.
class AudioTrack final : public TrackDecoder {
 public:
  AudioTrack(std::unique_ptr<FfmpegInput> in, std::string path, int rate)
      : in_(std::move(in)),
        path_(std::move(path)),
        rate_(rate),
        max_frames_(static_cast<size_t>(kMaxTrackSeconds) * static_cast<size_t>(rate)) {}

  TrackStatus read(size_t max_frames, std::vector<int16_t>* out, std::string* error) override {
    while (waiting_frames() < max_frames && !decoded_all_) {
      if (!decode_more(error)) return TrackStatus::kError;
    }
    hand_out(&waiting_, max_frames, out);
    return decoded_all_ && waiting_frames() == 0 ? TrackStatus::kEnd : TrackStatus::kMore;
  }

 private:
  size_t waiting_frames() const { return waiting_.size() / 2; }
  size_t room_left() const { return max_frames_ - std::min(max_frames_, produced_); }

  // One more codec frame converted into waiting_, or the resampler drained
  // at the track's end; false with a message when either fails.
  bool decode_more(std::string* error) {
    if (in_->stream < 0) {
      decoded_all_ = true;
      return true;
    }
    const DecodeResult got = produced_ >= max_frames_ ? DecodeResult::kEnd : decode_next(*in_);
    if (got == DecodeResult::kError) {
      *error = "cannot decode the sound of " + path_;
      return false;
    }
    if (got == DecodeResult::kEnd) {
      decoded_all_ = true;
      return !r_.swr || append(nullptr, 0, error);
    }
    const AVFrame* f = in_->frame;
    if (!r_.swr && !start_resampler(f, error)) return false;
    const bool ok = append(const_cast<const uint8_t**>(f->extended_data), f->nb_samples, error);
    av_frame_unref(in_->frame);
    return ok;
  }

  bool append(const uint8_t** in, int in_frames, std::string* error) {
    const size_t before = waiting_.size();
    if (!convert(r_.swr, in, in_frames, room_left(), &waiting_)) {
      *error = "cannot convert the sound of " + path_;
      return false;
    }
    produced_ += (waiting_.size() - before) / 2;
    return true;
  }

  bool start_resampler(const AVFrame* f, std::string* error) {
    AVChannelLayout layout;
    if (f->ch_layout.nb_channels > 0 && f->ch_layout.order != AV_CHANNEL_ORDER_UNSPEC) {
      av_channel_layout_copy(&layout, &f->ch_layout);
    } else {
      av_channel_layout_default(&layout, std::max(1, f->ch_layout.nb_channels));
    }
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    int rc = swr_alloc_set_opts2(&r_.swr, &stereo, AV_SAMPLE_FMT_S16, rate_, &layout,
                                 static_cast<AVSampleFormat>(f->format), f->sample_rate, 0, nullptr);
    av_channel_layout_uninit(&layout);
    // A mono track is heard at its own level on both sides (the library
    // would lower it by 3 dB).
    if (rc >= 0 && f->ch_layout.nb_channels == 1) {
      const double both_sides[2] = {1.0, 1.0};
      rc = swr_set_matrix(r_.swr, both_sides, 1);
    }
    if (rc >= 0) rc = swr_init(r_.swr);
    if (rc < 0) *error = "cannot convert the sound of " + path_ + ": " + error_text(rc);
    return rc >= 0;
  }

  std::unique_ptr<FfmpegInput> in_;
  const std::string path_;
  const int rate_;
  const size_t max_frames_;
  Resampler r_;
  std::vector<int16_t> waiting_;  // converted, interleaved, not handed out yet
  size_t produced_ = 0;  // frames converted in all
  bool decoded_all_ = false;
};

}  // namespace

std::unique_ptr<TrackDecoder> open_audio_track(const MediaSource& source, int rate, std::string* error) {
  std::unique_ptr<FfmpegInput> in = open_input(source, AVMEDIA_TYPE_AUDIO, error);
  if (!in) return nullptr;
  return std::make_unique<AudioTrack>(std::move(in), source.name, rate);
}

}  // namespace vexor::media
