#include <fluidsynth.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/log/engine_log.h"
#include "platform/media/module_decoders.h"

namespace vexor::media {

namespace {

constexpr int kRenderBlockFrames = 1024;
// After the song's last event the notes ring on until they fall below this
// level (of full scale), for two seconds at most.
constexpr float kQuietLevel = 1.0f / 32768;
constexpr int kMaxReleaseSeconds = 2;
// The synthesizer's own default (0.2) is quiet beside the game's sounds.
constexpr double kSynthGain = 0.8;

// Owners of the FluidSynth objects, released in reverse order of making.
struct Synth {
  fluid_settings_t* settings = nullptr;
  fluid_synth_t* synth = nullptr;
  fluid_player_t* player = nullptr;
  ~Synth() {
    if (player) delete_fluid_player(player);
    if (synth) delete_fluid_synth(synth);
    if (settings) delete_fluid_settings(settings);
  }
};

void synth_said(int, const char* text, void*) { platform::log_library("FluidSynth", text); }

// The synthesizer's own messages go to the engine log, not the terminal;
// failures are reported by the result instead.
void quiet_synth_log() {
  static const bool kQuiet = [] {
    for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
      fluid_set_log_function(level, synth_said, nullptr);
    return true;
  }();
  (void)kQuiet;
}

// Renders one block; the block's peak level (of full scale), or a negative
// value when the synthesizer fails.
float render_block(fluid_synth_t* synth, int frames, std::vector<int16_t>* out) {
  std::vector<float> left(static_cast<size_t>(frames)), right(static_cast<size_t>(frames));
  if (fluid_synth_write_float(synth, frames, left.data(), 0, 1, right.data(), 0, 1) != FLUID_OK) return -1;
  float peak = 0;
  auto sample = [&peak](float v) {
    peak = std::max(peak, std::fabs(v));
    return static_cast<int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767));
  };
  for (int i = 0; i < frames; ++i) {
    out->push_back(sample(left[static_cast<size_t>(i)]));
    out->push_back(sample(right[static_cast<size_t>(i)]));
  }
  return peak;
}

// A SoundFont 2 file begins "RIFF" size "sfbk".
bool is_sound_font(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  char head[12] = {};
  const bool whole = std::fread(head, 1, sizeof head, f) == sizeof head;
  std::fclose(f);
  return whole && std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "sfbk", 4) == 0;
}

// A song rendered a block at a time as pieces are asked for. After its last
// event the notes ring on until they fall quiet or the release time is up.
class MidiTrack final : public TrackDecoder {
 public:
  MidiTrack(std::unique_ptr<Synth> s, std::string path, int rate)
      : s_(std::move(s)),
        path_(std::move(path)),
        max_frames_(static_cast<size_t>(kMaxTrackSeconds) * static_cast<size_t>(rate)),
        max_release_(static_cast<size_t>(kMaxReleaseSeconds) * static_cast<size_t>(rate)) {}

  TrackStatus read(size_t max_frames, std::vector<int16_t>* out, std::string* error) override {
    while (waiting_.size() / 2 < max_frames && !rendered_all_) {
      if (fluid_player_get_status(s_->player) != FLUID_PLAYER_PLAYING || produced_ >= max_frames_) {
        rendered_all_ = true;
        break;
      }
      const float peak = render_block(s_->synth, kRenderBlockFrames, &waiting_);
      if (peak < 0) {
        *error = "the MIDI synthesizer failed on " + path_;
        return TrackStatus::kError;
      }
      produced_ += kRenderBlockFrames;
      // The player loads the song with the first block rendered: its length
      // is known only from then on.
      if (fluid_player_get_current_tick(s_->player) < fluid_player_get_total_ticks(s_->player)) continue;
      release_frames_ += kRenderBlockFrames;
      if (peak < kQuietLevel || release_frames_ >= max_release_) rendered_all_ = true;
    }
    hand_out(&waiting_, max_frames, out);
    return rendered_all_ && waiting_.empty() ? TrackStatus::kEnd : TrackStatus::kMore;
  }

 private:
  std::unique_ptr<Synth> s_;
  const std::string path_;
  const size_t max_frames_;
  const size_t max_release_;
  std::vector<int16_t> waiting_;  // rendered, interleaved, not handed out yet
  size_t produced_ = 0;
  size_t release_frames_ = 0;
  bool rendered_all_ = false;
};

}  // namespace

std::unique_ptr<TrackDecoder> open_midi_track(const std::vector<uint8_t>& song, const std::string& path,
                                              const std::string& sound_font, int rate, std::string* error) {
  if (!is_sound_font(sound_font)) {
    *error = sound_font + " is not a sound font";
    return nullptr;
  }
  quiet_synth_log();
  auto s = std::make_unique<Synth>();
  s->settings = new_fluid_settings();
  if (!s->settings) {
    *error = "cannot start the MIDI synthesizer";
    return nullptr;
  }
  fluid_settings_setnum(s->settings, "synth.sample-rate", rate);
  fluid_settings_setnum(s->settings, "synth.gain", kSynthGain);
  // The song's clock is the samples rendered, not the wall clock.
  fluid_settings_setstr(s->settings, "player.timing-source", "sample");
  s->synth = new_fluid_synth(s->settings);
  if (!s->synth || fluid_synth_sfload(s->synth, sound_font.c_str(), 1) == FLUID_FAILED) {
    *error = "cannot load the sound font " + sound_font;
    return nullptr;
  }
  s->player = new_fluid_player(s->synth);
  if (!s->player || fluid_player_add_mem(s->player, song.data(), song.size()) != FLUID_OK ||
      fluid_player_play(s->player) != FLUID_OK) {
    *error = "cannot play " + path;
    return nullptr;
  }
  return std::make_unique<MidiTrack>(std::move(s), path, rate);
}

}  // namespace vexor::media
