#include <fluidsynth.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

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
float render_block(fluid_synth_t* synth, int frames, Pcm* out) {
  std::vector<float> left(static_cast<size_t>(frames)), right(static_cast<size_t>(frames));
  if (fluid_synth_write_float(synth, frames, left.data(), 0, 1, right.data(), 0, 1) != FLUID_OK) return -1;
  float peak = 0;
  auto sample = [&peak](float v) {
    peak = std::max(peak, std::fabs(v));
    return static_cast<int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767));
  };
  for (int i = 0; i < frames; ++i) {
    out->samples.push_back(sample(left[static_cast<size_t>(i)]));
    out->samples.push_back(sample(right[static_cast<size_t>(i)]));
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

}  // namespace

std::optional<Pcm> synthesize_midi(const std::vector<uint8_t>& song, const std::string& path,
                                   const std::string& sound_font, int rate, std::string* error) {
  if (!is_sound_font(sound_font)) {
    *error = sound_font + " is not a sound font";
    return std::nullopt;
  }
  quiet_synth_log();
  Synth s;
  s.settings = new_fluid_settings();
  if (!s.settings) {
    *error = "cannot start the MIDI synthesizer";
    return std::nullopt;
  }
  fluid_settings_setnum(s.settings, "synth.sample-rate", rate);
  fluid_settings_setnum(s.settings, "synth.gain", kSynthGain);
  // The song's clock is the samples rendered, not the wall clock.
  fluid_settings_setstr(s.settings, "player.timing-source", "sample");
  s.synth = new_fluid_synth(s.settings);
  if (!s.synth || fluid_synth_sfload(s.synth, sound_font.c_str(), 1) == FLUID_FAILED) {
    *error = "cannot load the sound font " + sound_font;
    return std::nullopt;
  }
  s.player = new_fluid_player(s.synth);
  if (!s.player || fluid_player_add_mem(s.player, song.data(), song.size()) != FLUID_OK ||
      fluid_player_play(s.player) != FLUID_OK) {
    *error = "cannot play " + path;
    return std::nullopt;
  }
  Pcm pcm;
  pcm.rate = rate;
  const size_t max_frames = static_cast<size_t>(kMaxTrackSeconds) * static_cast<size_t>(rate);
  const int total_ticks = fluid_player_get_total_ticks(s.player);
  size_t release_frames = 0;
  const size_t max_release = static_cast<size_t>(kMaxReleaseSeconds) * static_cast<size_t>(rate);
  while (fluid_player_get_status(s.player) == FLUID_PLAYER_PLAYING && pcm.frames() < max_frames) {
    const float peak = render_block(s.synth, kRenderBlockFrames, &pcm);
    if (peak < 0) {
      *error = "the MIDI synthesizer failed on " + path;
      return std::nullopt;
    }
    if (fluid_player_get_current_tick(s.player) < total_ticks) continue;
    release_frames += kRenderBlockFrames;
    if (peak < kQuietLevel || release_frames >= max_release) break;
  }
  return pcm;
}

}  // namespace vexor::media
