/*
 * Writes test media with FFmpeg and plain C++. write_test_video muxes an AVI with an MJPEG video
 * stream and, when tone_hz is positive, a mono 16-bit PCM stream; tone_wav and midi_song build a
 * stereo WAV and a one-track MIDI file as strings. The video path runs add_stream for each codec,
 * then the header, every picture, a video flush, all the sound with its own flush, and the
 * trailer. Output owns the FFmpeg objects, so each early return releases them.
 */
#include "support/media_maker.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <vector>

#include "platform/audio/wav_writer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace vexor::test {

namespace {

// Samples per sound frame; the last frame of a clip may hold fewer.
constexpr int kSoundFrameSamples = 1024;

struct Output {
  AVFormatContext* format = nullptr;
  AVCodecContext* video = nullptr;
  AVCodecContext* sound = nullptr;
  AVFrame* frame = av_frame_alloc();
  AVPacket* packet = av_packet_alloc();
  ~Output() {
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&video);
    avcodec_free_context(&sound);
    // Only formats that write to a file have an I/O context to close.
    if (format && !(format->oformat->flags & AVFMT_NOFILE)) avio_closep(&format->pb);
    avformat_free_context(format);
  }
};

AVCodecContext* add_stream(Output& out, AVCodecID id, const std::function<void(AVCodecContext*)>& setup) {
  const AVCodec* codec = avcodec_find_encoder(id);
  if (!codec) return nullptr;
  AVStream* stream = avformat_new_stream(out.format, nullptr);
  AVCodecContext* c = avcodec_alloc_context3(codec);
  if (!stream || !c) return nullptr;
  setup(c);
  // Must be set before avcodec_open2, since the encoder decides at open where its headers go.
  if (out.format->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if (avcodec_open2(c, codec, nullptr) < 0 || avcodec_parameters_from_context(stream->codecpar, c) < 0) {
    avcodec_free_context(&c);
    return nullptr;
  }
  // Copied as a hint; the muxer may still change it when the header is written, which is why
  // encode rescales timestamps.
  stream->time_base = c->time_base;
  return c;
}

// Sends a frame (null: flush) and writes what the encoder gives back.
bool encode(Output& out, AVCodecContext* c, int stream, AVFrame* frame) {
  if (avcodec_send_frame(c, frame) < 0) return false;
  for (;;) {
    const int rc = avcodec_receive_packet(c, out.packet);
    // EAGAIN means the encoder wants more input and EOF that a flush is done; both end this pass
    // successfully.
    if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return true;
    if (rc < 0) return false;
    av_packet_rescale_ts(out.packet, c->time_base, out.format->streams[stream]->time_base);
    out.packet->stream_index = stream;
    if (av_interleaved_write_frame(out.format, out.packet) < 0) return false;
  }
}

// Y, Cb, Cr (full range, as MJPEG stores them) of 0xRRGGBB.
void ycbcr(uint32_t rgb, uint8_t* y, uint8_t* cb, uint8_t* cr) {
  const double r = (rgb >> 16) & 255, g = (rgb >> 8) & 255, b = rgb & 255;
  auto clamp = [](double v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 255.0))); };
  *y = clamp(0.299 * r + 0.587 * g + 0.114 * b);
  *cb = clamp(128 - 0.168736 * r - 0.331264 * g + 0.5 * b);
  *cr = clamp(128 + 0.5 * r - 0.418688 * g - 0.081312 * b);
}

bool write_pictures(Output& out, const VideoSpec& spec, int stream, int index) {
  AVFrame* f = out.frame;
  av_frame_unref(f);
  f->format = AV_PIX_FMT_YUVJ420P;
  f->width = spec.width;
  f->height = spec.height;
  if (av_frame_get_buffer(f, 0) < 0) return false;
  uint8_t ys[2], cbs[2], crs[2];
  ycbcr(spec.top_colour, &ys[0], &cbs[0], &crs[0]);
  ycbcr(spec.bottom_colour, &ys[1], &cbs[1], &crs[1]);
  for (int y = 0; y < spec.height; ++y) {
    // Rows above height / 2 take the top colour: with height 8, rows 0-3 are top and 4-7 bottom.
    const int half = y < spec.height / 2 ? 0 : 1;
    std::fill_n(f->data[0] + y * f->linesize[0], spec.width, ys[half]);
  }
  for (int y = 0; y < spec.height / 2; ++y) {
    // Chroma row y covers luma rows 2y and 2y+1, so with height 8, chroma rows 0 and 1 are top and
    // 2 and 3 bottom.
    const int half = 2 * y < spec.height / 2 ? 0 : 1;
    std::fill_n(f->data[1] + y * f->linesize[1], spec.width / 2, cbs[half]);
    std::fill_n(f->data[2] + y * f->linesize[2], spec.width / 2, crs[half]);
  }
  f->pts = index;
  return encode(out, out.video, stream, f);
}

bool write_sound(Output& out, const VideoSpec& spec, int stream) {
  // Sound length matches the video: 10 frames at 25 per second with a 22,050 Hz rate gives 8,820
  // samples, sent as eight frames of 1024 and one of 628.
  const int64_t total = static_cast<int64_t>(spec.frames) * spec.sound_rate / spec.frames_per_second;
  for (int64_t at = 0; at < total; at += kSoundFrameSamples) {
    AVFrame* f = out.frame;
    av_frame_unref(f);
    f->format = AV_SAMPLE_FMT_S16;
    f->sample_rate = spec.sound_rate;
    f->nb_samples = static_cast<int>(std::min<int64_t>(kSoundFrameSamples, total - at));
    av_channel_layout_default(&f->ch_layout, 1);
    if (av_frame_get_buffer(f, 0) < 0) return false;
    auto* samples = reinterpret_cast<int16_t*>(f->data[0]);
    for (int i = 0; i < f->nb_samples; ++i) {
      const double t = static_cast<double>(at + i) / spec.sound_rate;
      samples[i] = static_cast<int16_t>(std::lround(spec.amplitude * 32767 * std::sin(2 * std::numbers::pi * spec.tone_hz * t)));
    }
    // Timestamps count samples, matching the codec time base of one over the sample rate.
    f->pts = at;
    if (!encode(out, out.sound, stream, f)) return false;
  }
  return encode(out, out.sound, stream, nullptr);
}

}  // namespace

bool write_test_video(const std::string& path, const VideoSpec& spec, std::string* error) {
  Output out;
  if (!out.frame || !out.packet || avformat_alloc_output_context2(&out.format, nullptr, "avi", path.c_str()) < 0) {
    *error = "cannot make an AVI writer";
    return false;
  }
  out.video = add_stream(out, AV_CODEC_ID_MJPEG, [&](AVCodecContext* c) {
    c->width = spec.width;
    c->height = spec.height;
    c->pix_fmt = AV_PIX_FMT_YUVJ420P;
    c->time_base = {1, spec.frames_per_second};
    c->framerate = {spec.frames_per_second, 1};
    c->flags |= AV_CODEC_FLAG_QSCALE;
    c->global_quality = FF_QP2LAMBDA * 2;
  });
  const bool with_sound = spec.tone_hz > 0;
  if (with_sound) {
    out.sound = add_stream(out, AV_CODEC_ID_PCM_S16LE, [&](AVCodecContext* c) {
      c->sample_fmt = AV_SAMPLE_FMT_S16;
      c->sample_rate = spec.sound_rate;
      av_channel_layout_default(&c->ch_layout, 1);
      c->time_base = {1, spec.sound_rate};
    });
  }
  if (!out.video || (with_sound && !out.sound)) {
    *error = "FFmpeg has no MJPEG or PCM encoder";
    return false;
  }
  if (avio_open(&out.format->pb, path.c_str(), AVIO_FLAG_WRITE) < 0 || avformat_write_header(out.format, nullptr) < 0) {
    *error = "cannot write " + path;
    return false;
  }
  bool ok = true;
  // Video is stream 0 and sound stream 1, the order in which add_stream created them; the video
  // encoder is flushed before any sound is written.
  for (int i = 0; ok && i < spec.frames; ++i) ok = write_pictures(out, spec, 0, i);
  ok = ok && encode(out, out.video, 0, nullptr);
  if (ok && with_sound) ok = write_sound(out, spec, 1);
  ok = ok && av_write_trailer(out.format) == 0;
  if (!ok) *error = "FFmpeg failed writing " + path;
  return ok;
}

std::string tone_wav(double seconds, double hz, int rate) {
  // The frame count truncates: 0.5 s at 44,100 Hz gives 22,050 frames, which is 44,100 interleaved
  // samples.
  const auto frames = static_cast<size_t>(seconds * rate);
  std::vector<int16_t> samples(2 * frames);
  for (size_t i = 0; i < frames; ++i) {
    const double at = 2 * std::numbers::pi * static_cast<double>(i) / rate;
    // Left carries hz and right 1.5 times hz, both at half of full scale.
    samples[2 * i] = static_cast<int16_t>(std::lround(16383 * std::sin(hz * at)));
    samples[2 * i + 1] = static_cast<int16_t>(std::lround(16383 * std::sin(1.5 * hz * at)));
  }
  const std::vector<uint8_t> image = audio::wav_file_image(samples, 2, rate);
  return {image.begin(), image.end()};
}

std::string midi_song(int notes) {
  // 480 ticks a quarter note, tempo 500,000 us a quarter (the default).
  std::string track;
  track += std::string("\x00\xC0\x00", 3);  // program change: piano
  for (int n = 0; n < notes; ++n) {
    // Keys rise by one per note, starting from 60.
    const char key = static_cast<char>(60 + n);
    track += std::string("\x00\x90", 2) + key + '\x64';                 // note on, velocity 100
    track += std::string("\x83\x60\x80", 3) + key + '\x40';             // 480 ticks later: note off
  }
  track += std::string("\x00\xFF\x2F\x00", 4);  // end of track
  auto be32 = [](size_t v) {
    return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                       static_cast<char>(v)};
  };
  std::string file = "MThd" + be32(6) + std::string("\x00\x00\x00\x01\x01\xE0", 6);
  // The track length is taken after the whole track is built and is written big-endian, as the
  // chunk header requires.
  return file + "MTrk" + be32(track.size()) + track;
}

}  // namespace vexor::test
