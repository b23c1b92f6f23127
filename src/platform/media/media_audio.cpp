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
// appends them, up to `max_frames` in all; false when the resampler fails.
// The room asked for is cut to what is left: a long frame of a track at a
// low rate would otherwise ask for gigabytes at once.
bool convert(SwrContext* swr, const uint8_t** in, int in_frames, size_t max_frames, Pcm* out) {
  const int wanted = swr_get_out_samples(swr, in_frames);
  if (wanted < 0) return false;
  const size_t left = max_frames - std::min(max_frames, out->frames());
  const int room = static_cast<int>(std::min(static_cast<size_t>(wanted), left));
  if (room == 0) return true;
  const size_t start = out->samples.size();
  out->samples.resize(start + 2 * static_cast<size_t>(room));
  uint8_t* dst = reinterpret_cast<uint8_t*>(out->samples.data() + start);
  const int made = swr_convert(swr, &dst, room, in, in_frames);
  if (made < 0) {
    out->samples.resize(start);
    return false;
  }
  out->samples.resize(start + 2 * static_cast<size_t>(made));
  return true;
}

}  // namespace

std::optional<Pcm> decode_audio_file(const MediaSource& source, int rate, std::string* error) {
  const std::string& path = source.name;
  std::unique_ptr<FfmpegInput> in = open_input(source, AVMEDIA_TYPE_AUDIO, error);
  if (!in) return std::nullopt;
  Pcm pcm;
  pcm.rate = rate;
  if (in->stream < 0) return pcm;
  const size_t max_frames = static_cast<size_t>(kMaxTrackSeconds) * static_cast<size_t>(rate);
  Resampler r;
  for (;;) {
    const DecodeResult got = decode_next(*in);
    if (got == DecodeResult::kError) {
      *error = "cannot decode the sound of " + path;
      return std::nullopt;
    }
    if (got == DecodeResult::kEnd) break;
    const AVFrame* f = in->frame;
    if (!r.swr) {
      AVChannelLayout layout;
      if (f->ch_layout.nb_channels > 0 && f->ch_layout.order != AV_CHANNEL_ORDER_UNSPEC) {
        av_channel_layout_copy(&layout, &f->ch_layout);
      } else {
        av_channel_layout_default(&layout, std::max(1, f->ch_layout.nb_channels));
      }
      AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
      int rc = swr_alloc_set_opts2(&r.swr, &stereo, AV_SAMPLE_FMT_S16, rate, &layout,
                                   static_cast<AVSampleFormat>(f->format), f->sample_rate, 0, nullptr);
      av_channel_layout_uninit(&layout);
      // A mono track is heard at its own level on both sides (the library
      // would lower it by 3 dB).
      if (rc >= 0 && f->ch_layout.nb_channels == 1) {
        const double both_sides[2] = {1.0, 1.0};
        rc = swr_set_matrix(r.swr, both_sides, 1);
      }
      if (rc >= 0) rc = swr_init(r.swr);
      if (rc < 0) {
        *error = "cannot convert the sound of " + path + ": " + error_text(rc);
        return std::nullopt;
      }
    }
    if (!convert(r.swr, const_cast<const uint8_t**>(f->extended_data), f->nb_samples, max_frames, &pcm)) {
      *error = "cannot convert the sound of " + path;
      return std::nullopt;
    }
    av_frame_unref(in->frame);
    if (pcm.frames() >= max_frames) break;
  }
  if (r.swr && !convert(r.swr, nullptr, 0, max_frames, &pcm)) {
    *error = "cannot convert the sound of " + path;
    return std::nullopt;
  }
  return pcm;
}

}  // namespace vexor::media
