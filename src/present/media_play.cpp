#include "present/media_play.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "builtins/programs.h"
#include "core/clock.h"
#include "core/engine_state.h"
#include "core/input_poll.h"
#include "core/input_waits.h"
#include "core/presentation.h"
#include "core/run_state.h"
#include "core/screenshot.h"
#include "platform/fs/fs.h"
#include "platform/media/media_audio.h"
#include "platform/media/media_file.h"
#include "platform/media/track_feed.h"
#include "platform/media/video_reader.h"
#include "present/sound.h"

namespace vexor {

namespace {

constexpr const char* kDefaultSoundFont = "/usr/share/sounds/sf2/default-GM.sf2";
constexpr const char* kSoundFontVariable = "VEXOR_SOUND_FONT";
// Without a sound device tracks are still decoded, to know how long they last.
constexpr int kSilentDecodeRate = 11025;

struct MediaState {
  PlayWindow window;
  bool task = false;
  int64_t task_start = 0;
  // Clock ticks at which the task's pictures and its sound track have played.
  int64_t task_pictures_end = 0;
  int64_t task_sound_end = 0;
  // The track went to a voice; once the sound system is shut down that voice
  // is gone and the task's sound with it. Without a device the track is
  // only timed.
  bool task_voiced = false;
  // A play task's pictures, shown over each frame in the play window it was
  // started with.
  std::unique_ptr<media::VideoReader> task_video;
  display::Rect task_area;
  std::vector<uint32_t> task_pixels;
};

MediaState& media_state() {
  static MediaState m;
  return m;
}

void report(const std::string& what) { std::fprintf(stderr, "vexor: %s\n", what.c_str()); }

bool is_midi(const std::string& path) {
  const size_t dot = path.rfind('.');
  if (dot == std::string::npos) return false;
  std::string ext = path.substr(dot + 1);
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext == "mid" || ext == "midi";
}

// The file a brain names, when it names one that exists and can be read as
// media: a pipe, a device or a file past the media size limit is refused
// here with a message (and again by the decoders' own open, should it be
// swapped in between).
std::optional<std::string> existing_file(const std::string& name, const char* builtin) {
  if (name.empty()) return std::nullopt;
  std::string path = fs::resolve(name);
  if (!fs::exists(path) || fs::is_directory(path)) return std::nullopt;
  std::string error;
  if (!media::open_media_file(path, &error)) {
    report(std::string(builtin) + ": " + error);
    return std::nullopt;
  }
  return path;
}

// The sound track of a file at the media rate, read a piece at a time.
std::unique_ptr<media::TrackReader> open_track(const std::string& path, std::string* error) {
  const int rate = sound_media_rate() ? sound_media_rate() : kSilentDecodeRate;
  if (is_midi(path)) return media::TrackReader::open_midi(path, sound_font_path(), rate, error);
  return media::TrackReader::open(path, rate, error);
}

// The whole sound track; an empty track for a video without sound.
std::optional<media::Pcm> load_track(const std::string& path, std::string* error) {
  std::unique_ptr<media::TrackReader> reader = open_track(path, error);
  if (!reader) return std::nullopt;
  return media::read_whole_track(*reader, error);
}

double seconds_of(const media::Pcm& track) {
  return track.rate ? static_cast<double>(track.frames()) / track.rate : 0;
}

// The file's sound track started on the media voice, with its first pieces
// decoded: the rest is decoded as it plays. Null with a message when it
// cannot be read.
std::unique_ptr<media::TrackFeed> start_track(const std::string& path, std::string* error) {
  std::unique_ptr<media::TrackReader> reader = open_track(path, error);
  if (!reader) return nullptr;
  sound_media_stream_start(reader->rate());
  auto feed = std::make_unique<media::TrackFeed>(std::move(reader), sound_media_queue);
  if (!feed->keep_ahead(0, error)) return nullptr;
  return feed;
}

display::Rect play_area() {
  const PlayWindow& w = media_state().window;
  return {w.left, w.top, w.left + w.width, w.top + w.height};
}

// Copies a picture of area's size (0x00RRGGBB rows) into `area` of `back`,
// clipped to the surface.
void blit_picture(display::Surface& back, const display::Rect& area, const std::vector<uint32_t>& pixels) {
  const int x0 = std::max(0, area.left), x1 = std::min(back.width(), area.right);
  const int y0 = std::max(0, area.top), y1 = std::min(back.height(), area.bottom);
  for (int y = y0; y < y1; ++y) {
    const uint32_t* from = pixels.data() + static_cast<size_t>(y - area.top) * area.width() - area.left;
    uint8_t* row = back.row(y);
    if (back.format() == display::PixelFormat::kXrgb8888) {
      std::memcpy(row + 4 * x0, from + x0, 4 * static_cast<size_t>(std::max(0, x1 - x0)));
    } else {
      for (int x = x0; x < x1; ++x) {
        const uint16_t p = display::pack_565(from[x]);
        std::memcpy(row + 2 * x, &p, 2);
      }
    }
  }
}

// The play window over the picture the display showed when playing began.
class PlayScreen {
 public:
  PlayScreen() {
    EngineState& s = engine();
    if (!s.display) return;
    saved_ = std::make_unique<display::Surface>(s.display->front());
    area_ = play_area();
  }

  void show(media::VideoReader& video) {
    if (!saved_ || area_.empty() || !video.has_picture()) return;
    if (!video.picture(area_.width(), area_.height(), &pixels_)) return;
    display::Surface& back = engine().display->back();
    back = *saved_;
    blit_picture(back, area_, pixels_);
    display_flip();
  }

  // Gives back the picture shown before playing.
  ~PlayScreen() {
    if (!saved_) return;
    engine().display->back() = *saved_;
    display_flip();
  }

 private:
  std::unique_ptr<display::Surface> saved_;
  display::Rect area_;
  std::vector<uint32_t> pixels_;
};

// Headless runs: true when one more waited step would reach the harness's
// step limit (the step that called `play` still has to end).
bool step_limit_reached() {
  const EngineState& s = engine();
  const RunState& run = run_state();
  return s.clock->is_virtual() && s.harness.steps >= 0 && s.logic_steps + run.waited_steps + 1 >= s.harness.steps;
}

// One frame period of playback. Headless, it is a logic step of the run:
// the virtual clock moves, the recording gets its sound and the input
// script its step.
void period_passes(int64_t* deadline) {
  EngineState& s = engine();
  RunState& run = run_state();
  *deadline += run.frame_period;
  if (!s.clock->is_virtual()) {
    s.clock->wait_until(*deadline);
    return;
  }
  s.clock->advance(run.frame_period);
  sound_step_passed(run.frame_period);
  if (!run.running) return;
  ++run.waited_steps;
  if (s.window) s.window->set_step(s.logic_steps + run.waited_steps);
}

void screenshot_of_period() {
  const RunState& run = run_state();
  if (engine().clock->is_virtual() && run.running) screenshot_after_step(engine().logic_steps + run.waited_steps);
}

// A key typed, or a key, mouse button or joystick button pressed since the
// last look.
bool input_began(bool* was_down) {
  pump_messages();
  poll_joysticks();
  const bool typed = engine().input.read_key() != 0;
  const bool down = any_input_down();
  const bool began = typed || (down && !*was_down);
  *was_down = down;
  return began;
}

// One play of the file, its track already started; false when input
// stopped it (or the harness's step limit came).
bool play_once(media::VideoReader* video, media::TrackFeed* track, PlayScreen& screen) {
  EngineState& s = engine();
  const int64_t start = s.clock->now();
  int64_t deadline = start;
  bool was_down = any_input_down();
  double t = 0;
  for (;;) {
    if (step_limit_reached()) return false;
    // The sound of the coming period is decoded before it is mixed.
    std::string error;
    if (track && !track->keep_ahead(t, &error)) report("play: " + error);
    period_passes(&deadline);
    if (input_began(&was_down)) return false;
    t = static_cast<double>(s.clock->now() - start) / kTicksPerSecond;
    const bool more_video = video && video->advance_to(t);
    if (!more_video && (!track || track->finished(t))) return true;
    if (video) screen.show(*video);
    screenshot_of_period();
  }
}

// A new cut-scene or song replaces whatever task was running, and keys
// pressed before it must not stop it. The file's path, or nothing (and no
// change) when there is no such file or it is refused.
std::optional<std::string> prepare_playback(const std::string& file, const char* builtin) {
  std::optional<std::string> path = existing_file(file, builtin);
  if (!path) return std::nullopt;
  stop_program_task();
  media_stop_task();
  flush_keyboard();
  return path;
}

}  // namespace

PlayWindow& play_window() { return media_state().window; }

std::string sound_font_path() {
  const char* chosen = std::getenv(kSoundFontVariable);
  return chosen && *chosen ? chosen : kDefaultSoundFont;
}

void media_start_run() { media_state().window = PlayWindow{}; }

void media_end_run() { media_stop_task(); }

void media_play(const std::string& file) {
  const std::optional<std::string> path = prepare_playback(file, "play");
  if (!path) return;

  std::string error;
  std::unique_ptr<media::VideoReader> video;
  if (!is_midi(*path)) video = media::VideoReader::open(*path, &error);
  std::string sound_error;
  std::unique_ptr<media::TrackFeed> track = start_track(*path, &sound_error);
  if (!video && (!track || track->finished(0))) {
    sound_media_stop();
    report("play: " + (error.empty() ? sound_error : error));
    return;
  }
  if (!track) report("play: " + sound_error + "; the video plays without sound");
  {
    PlayScreen screen;
    if (video) {
      video->advance_to(0);
      screen.show(*video);
    }
    for (int32_t r = 0; r < media_state().window.repetitions; ++r) {
      if (r > 0 && video && !video->rewind()) break;
      if (r > 0 && track) track = start_track(*path, &sound_error);
      const bool whole = play_once(video.get(), track.get(), screen);
      sound_media_stop();
      if (!whole) break;
    }
  }
  flush_keyboard();
  restart_frame_timing();
}

void media_play_task(const std::string& file) {
  const std::optional<std::string> path = prepare_playback(file, "play_task");
  if (!path) return;

  std::string error;
  std::optional<media::Pcm> track = load_track(*path, &error);
  if (!track) {
    report("play_task: " + error);
    return;
  }
  // Pictures, when the file has them, play in the play window while the game
  // goes on; the task lasts as long as the longer of sound and pictures.
  std::unique_ptr<media::VideoReader> video;
  if (!is_midi(*path)) video = media::VideoReader::open(*path, &error);
  const double seconds = seconds_of(*track);
  if (track->frames() == 0 && !video) {
    report("play_task: " + error);
    return;
  }
  const double picture_seconds = video ? video->duration_seconds() : 0;
  MediaState& m = media_state();
  m.task_voiced = track->frames() > 0 && sound_media_start(track->samples, track->rate);
  m.task = std::max(seconds, picture_seconds) > 0;
  m.task_start = engine().clock->now();
  m.task_sound_end = m.task_start + static_cast<int64_t>(seconds * kTicksPerSecond);
  m.task_pictures_end = m.task_start + static_cast<int64_t>(picture_seconds * kTicksPerSecond);
  m.task_area = play_area();
  if (m.task && !m.task_area.empty()) m.task_video = std::move(video);
}

void media_draw_task_video(display::Surface& back) {
  MediaState& m = media_state();
  if (!m.task_video) return;
  const double t = static_cast<double>(engine().clock->now() - m.task_start) / kTicksPerSecond;
  // The last picture stays until the task ends or is stopped.
  if (!m.task_video->advance_to(t) && !media_task_playing()) {
    m.task_video.reset();
    return;
  }
  if (!m.task_video->has_picture()) return;
  if (m.task_video->picture(m.task_area.width(), m.task_area.height(), &m.task_pixels))
    blit_picture(back, m.task_area, m.task_pixels);
}

bool media_task_playing() {
  const MediaState& m = media_state();
  if (!m.task || !engine().clock) return false;
  const int64_t now = engine().clock->now();
  const bool sound_on = !m.task_voiced || sound_media_active();
  return now < m.task_pictures_end || (sound_on && now < m.task_sound_end);
}

void media_stop_task() {
  MediaState& m = media_state();
  m.task_video.reset();
  if (!m.task) return;
  m.task = false;
  sound_media_stop();
}

}  // namespace vexor
