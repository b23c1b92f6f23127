/*
 * Keeps one static sound system that gives each arena element at most one audio voice, loaded at
 * setup from the sound-file and settings fields of its project line. The device opens lazily
 * through open_device when setup or media playback needs it; headless runs open a loopback device
 * at the recording rate. Each frame sound_frame_update marks which voices still play, picks the
 * nearest playing ones and defers new placements, and sound_commit then pushes the listener and
 * changed placements to the device, so it must come after the update. Mutes nest through a
 * counter, shutdown remembers what was playing for restart, and headless steps render the mix and
 * may record it.
 */
#include "present/sound.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <optional>
#include <cstdlib>
#include <memory>
#include <vector>

#include "builtins/motion_vector.h"
#include "core/arena.h"
#include "core/engine_settings.h"
#include "core/engine_state.h"
#include "core/clock.h"
#include "platform/audio/audio.h"
#include "platform/audio/wav_writer.h"
#include "platform/formats/wav_reader.h"
#include "platform/fs/fs.h"
#include "world/asset_loaders.h"
#include "world/line_fields.h"
#include "world/project.h"

namespace vexor {

namespace {

constexpr int kSoundFileField = 3;
constexpr int kSoundSettingsField = 39;
constexpr const char* kNoSoundSuffix = "null_.wav";
// A fresh Placement sits this high above the origin, beyond kFarDistance, so apply_placement mutes
// a positioned voice until a real placement is committed.
constexpr float kParkedHeight = 1.0e11f;
constexpr float kFarDistance = 1.0e8f;
constexpr float kDopplerFactor = 1.2f;
constexpr float kRolloffFactor = 0.7f;
// A sound_rate of 4096 plays at the file's own rate.
constexpr int32_t kRateOne = 4096;
constexpr int32_t kMillibelsPerDecibel = 100;
// Element positions are divided by this to give device coordinates: 1024000 becomes 2.0.
constexpr double kPositionUnits = 512000.0;
constexpr double kVelocityUnits = 17067.0;  // position units per step in one world unit per second
constexpr int32_t kFixedOne = 65536;

struct Placement {
  audio::Vec3 position{0, kParkedHeight, 0};
  audio::Vec3 velocity;
  float max_distance = kFarDistance;
};

struct ElementSound {
  std::unique_ptr<audio::Voice> voice;
  float min_distance = 0;
  float gain = 1;
  Placement placed;   // as the device has it
  // Written by sound_frame_update and sound_play, copied into placed by sound_commit.
  Placement pending;  // deferred until the next commit
  bool changed = false;
};

struct NearSound {
  int element;
  // Sum of the absolute axis differences from the hearer, in position units.
  int64_t distance;
};

struct Listener {
  audio::Vec3 position;
  audio::Vec3 front{0, 0, 1};
  audio::Vec3 top{0, 1, 0};
};

struct SoundSystem {
  std::unique_ptr<audio::Device> device;
  // Sound is on for this run but the device is not open yet: it opens when
  // the first voice or the media track needs it (see open_device).
  bool device_wanted = false;
  int device_rate = 0;
  std::array<ElementSound, kMaxElements> elements;
  std::unique_ptr<audio::Voice> media;
  std::unique_ptr<audio::StreamVoice> media_stream;  // the media voice when fed piece by piece
  int hearer = 0;
  std::vector<NearSound> near;
  float remembered_gain = 1;  // the output volume at set-up, given back at shutdown
  float gain_before_mute = 1;
  // Nesting depth of sound_mute calls; the saved gain comes back only when it returns to 0.
  int mutes = 0;
  bool positioned = false;  // SoundMixing above 0
  Listener listener;
  bool listener_changed = false;
  // Filled by sound_shutdown and read by sound_restart_system.
  std::array<bool, kMaxElements> played_at_stop{};
  // The harness's recording, at the output rate of the whole job.
  int recording_rate = 0;
  int64_t ticks_passed = 0;
  int64_t frames_recorded = 0;
  std::vector<int16_t> recording;
};

SoundSystem& sound_system() {
  static SoundSystem s;
  return s;
}

// Fixed at first use from the sound setting and kept for the whole process.
int recording_rate() {
  SoundSystem& s = sound_system();
  if (!s.recording_rate) s.recording_rate = sound_output_rate(settings().sound);
  return s.recording_rate;
}

// An index from the record's address, meaningful only for records inside the arena's element
// array.
int element_index(const ElementRecord& e) { return static_cast<int>(&e - arena().elements); }

ElementSound* voice_of(const ElementRecord& e) {
  SoundSystem& s = sound_system();
  const int i = element_index(e);
  // nullptr when no device is open, the index is out of range or the element has no voice.
  if (!s.device || i < 0 || i >= kMaxElements || !s.elements[i].voice) return nullptr;
  return &s.elements[i];
}

audio::Vec3 world_position(const ElementRecord& e) {
  return {static_cast<float>(e.position_x / kPositionUnits), static_cast<float>(e.position_y / kPositionUnits),
          static_cast<float>(e.position_z / kPositionUnits)};
}

audio::Vec3 world_velocity(const ElementRecord& e) {
  return {static_cast<float>(e.velocity_x / kVelocityUnits), static_cast<float>(e.velocity_y / kVelocityUnits),
          static_cast<float>(e.velocity_z / kVelocityUnits)};
}

audio::Vec3 unit_vector(motion::Vec3 v) {
  // A fixed-point component of 65536 becomes 1.0.
  return {static_cast<float>(v.x) / kFixedOne, static_cast<float>(v.y) / kFixedOne,
          static_cast<float>(v.z) / kFixedOne};
}

// Front (local +z) and top (local +y) of the hearer, as its 3D frame faces.
void orientation_of(const ElementRecord& e, audio::Vec3* front, audio::Vec3* top) {
  const motion::Facing f = motion::element_facing(e);
  *front = unit_vector(f.forward);
  *top = unit_vector(f.up);
}

float distance(audio::Vec3 a, audio::Vec3 b) {
  const double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return static_cast<float>(std::sqrt(dx * dx + dy * dy + dz * dz));
}

// A voice beyond its maximum distance is muted, not just held at the
// attenuation there; with SoundMixing 0 voices sit at the listener.
void apply_placement(const SoundSystem& s, ElementSound& v) {
  // Without positioned mixing voices are relative at the listener, so only their gain is set.
  if (!s.positioned) {
    v.voice->set_gain(v.gain);
    return;
  }
  v.voice->set_position(v.placed.position);
  v.voice->set_velocity(v.placed.velocity);
  // A maximum below the minimum distance is raised to it for the device.
  v.voice->set_distances(v.min_distance, std::max(v.placed.max_distance, v.min_distance));
  // A voice placed 12 units from the listener with a maximum of 10 gets gain 0.
  const bool beyond = distance(v.placed.position, s.listener.position) > v.placed.max_distance;
  v.voice->set_gain(beyond ? 0.0f : v.gain);
}

void defer_placement(ElementSound& v, const ElementRecord& e, float max_distance) {
  // Takes the element's current position and velocity with the chosen maximum distance; nothing
  // reaches the device until sound_commit.
  v.pending = {world_position(e), world_velocity(e), max_distance};
  v.changed = true;
}

// Stereo voices are mixed down to one channel wherever they are positioned.
std::vector<int16_t> mono(const WavSound& w) {
  // Each output sample is the truncated average of left and right: (3, 4) gives 3.
  std::vector<int16_t> out(w.frames());
  for (size_t i = 0; i < out.size(); ++i)
    out[i] = static_cast<int16_t>((w.samples[2 * i] + w.samples[2 * i + 1]) / 2);
  return out;
}

void load_element_sound(SoundSystem& s, int i, ElementRecord& e, const std::string& line) {
  // -1 marks the element soundless until a voice is made, when it becomes 0.
  e.sound_present = -1;
  std::string file = line_field(line, kSoundFileField);
  std::string lower = file;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  // The suffix test ignores case, so a file ending NULL_.WAV counts as silent.
  if (file.empty() || lower.ends_with(kNoSoundSuffix)) return;
  const std::string path = aspect_read_path(file);
  std::optional<std::vector<uint8_t>> bytes;
  // Only an existing file is read, and no more than kWavMaxFileBytes of it.
  if (fs::exists(path)) bytes = fs::read_bytes(path, kWavMaxFileBytes);
  // In a stand-alone run the temp file is removed after each attempt, whether or not the read
  // succeeded.
  if (engine().stand_alone) fs::remove_file(engine().temp_file);
  if (!bytes) return;
  const WavSound wav = read_wav(*bytes);
  if (wav.status != WavStatus::kOk) return;
  std::unique_ptr<audio::Voice> voice;
  const int rate = static_cast<int>(wav.rate);
  // Stereo is downmixed only under positioned mixing; otherwise the samples keep their channel
  // count.
  if (wav.channels == 2 && s.positioned) {
    voice = s.device->create_voice(mono(wav), 1, rate);
  } else {
    voice = s.device->create_voice(wav.samples, wav.channels, rate);
  }
  if (!voice) return;

  // Slash-separated settings: 0 the rate, 1 the minimum distance, bit 0 of 3 the kSoundMode flag,
  // 4 the volume in decibels (-6 gives -600 millibels); missing entries read as 0.
  const std::vector<std::string> values = split(line_field(line, kSoundSettingsField), '/');
  auto value = [&](size_t k) { return k < values.size() ? parse_leading_int(values[k]) : 0; };
  ElementSound& v = s.elements[i];
  v.voice = std::move(voice);
  e.sound_present = 0;
  e.sound_base_rate = rate;
  e.sound_rate = value(0);
  e.flags = (value(3) & 1) ? (e.flags | flag::kSoundMode) : (e.flags & ~flag::kSoundMode);
  sound_apply_rate(e);
  // A negative minimum distance is taken as 0.
  v.min_distance = static_cast<float>(std::max(0, value(1)));
  v.gain = audio::gain_of_millibels(value(4) * kMillibelsPerDecibel);
  v.placed = Placement{};
  // The loaded voice starts at the origin, and pending matches it so no commit is waiting.
  v.placed.position = {};
  v.pending = v.placed;
  v.changed = false;
  v.voice->set_rolloff(kRolloffFactor);
  // Relative voices follow the listener, which is how unpositioned mixing keeps them at it.
  v.voice->set_relative(!s.positioned);
  apply_placement(s, v);
}

// Opening an audio device costs more than the rest of a small run's start,
// and a project whose elements carry no sound never needs one unless it
// plays media; so the device opens on first need. It starts muted when
// boxes muted the sound before it opened.
audio::Device* open_device(SoundSystem& s) {
  // An open device is returned as is; device_wanted is cleared before trying, so a failed open is
  // not retried until the next setup.
  if (s.device || !s.device_wanted) return s.device.get();
  s.device_wanted = false;
  s.device = engine().harness.headless ? audio::Device::open_loopback(s.device_rate)
                                       : audio::Device::open_output(s.device_rate);
  if (!s.device) return nullptr;
  s.device->set_doppler_factor(kDopplerFactor);
  // The output gain at open is what sound_shutdown restores.
  s.remembered_gain = s.device->master_gain();
  // Mutes taken before the device opened apply now, and the gain they would have saved is recorded
  // for sound_restore.
  if (s.mutes > 0) {
    s.gain_before_mute = s.remembered_gain;
    s.device->set_master_gain(0);
  }
  return s.device.get();
}

// An element line whose sound is a file to load, not the silent default.
bool line_has_sound(const std::string& line) {
  std::string file = line_field(line, kSoundFileField);
  std::transform(file.begin(), file.end(), file.begin(), [](unsigned char c) { return std::tolower(c); });
  return !file.empty() && !file.ends_with(kNoSoundSuffix);
}

}  // namespace

int sound_output_rate(int32_t sound_setting) {
  // Settings 1 or lower give 11025 Hz, 2 gives 22050, and anything above gives 44100.
  if (sound_setting <= 1) return 11025;
  return sound_setting == 2 ? 22050 : 44100;
}

void sound_setup() {
  SoundSystem& s = sound_system();
  // Shutting down first releases the previous run's voices and overwrites played_at_stop, which is
  // why sound_restart_system copies it beforehand.
  sound_shutdown();
  const EngineSettings& config = settings();
  // Headless runs render at the recording rate so that the recorded mix needs no resampling.
  s.device_rate = engine().harness.headless ? recording_rate() : sound_output_rate(config.sound);
  s.device_wanted = config.sound != 0;
  if (!s.device_wanted) return;
  s.positioned = config.sound_mixing != 0;
  s.hearer = 0;
  s.near.clear();
  s.listener = Listener{};
  s.listener_changed = false;
  s.mutes = 0;
  const ProjectTable& t = project();
  const int last = std::min(t.last, kMaxElements - 1);
  // The device is needed when an audio output file is set or any line names a sound; the scan
  // stops at the first such line.
  bool voices = !engine().harness.audio_out_file.empty();
  for (int i = 0; i <= last && !voices; ++i) voices = line_has_sound(t.lines[i]);
  if (!voices) {
    // With nothing to play, every element is marked soundless and no device is opened.
    for (int i = 0; i <= last; ++i) arena().elements[i].sound_present = -1;
    return;
  }
  if (!open_device(s)) return;
  Arena& a = arena();
  for (int i = 0; i <= last; ++i) load_element_sound(s, i, a.elements[i], t.lines[i]);
}

void sound_shutdown() {
  SoundSystem& s = sound_system();
  s.device_wanted = false;
  // Cleared even when no device is open, so a pending open cannot happen after shutdown.
  if (!s.device) return;
  // The output gain is given back before the device goes, undoing any mute.
  s.device->set_master_gain(s.remembered_gain);
  sound_media_stop();
  for (int i = kMaxElements - 1; i >= 0; --i) {
    ElementSound& v = s.elements[i];
    // Records which voices were playing before each is released.
    s.played_at_stop[i] = v.voice && v.voice->playing();
    v.voice.reset();
  }
  s.near.clear();
  s.device.reset();
}

// Asking opens the device if one is still wanted.
bool sound_available() { return open_device(sound_system()) != nullptr; }

void sound_start_run() {
  SoundSystem& s = sound_system();
  if (!s.device) return;
  Arena& a = arena();
  for (int i = 0; i < kMaxElements; ++i) {
    ElementSound& v = s.elements[i];
    if (!v.voice) continue;
    // Each run starts from a parked placement, silent under positioned mixing until the first
    // commit.
    v.placed = Placement{};
    v.pending = v.placed;
    v.changed = false;
    apply_placement(s, v);
    const ElementRecord& e = a.elements[i];
    // Elements that are on and lack kSoundMode start playing from the beginning; every other voice
    // is stopped.
    if (is_on(e) && !(e.flags & flag::kSoundMode)) {
      v.voice->rewind();
      v.voice->play(true);
    } else {
      v.voice->stop();
    }
  }
}

void sound_frame_update() {
  SoundSystem& s = sound_system();
  if (!s.device) return;
  Arena& a = arena();
  const int last = std::min(project().last, kMaxElements - 1);
  int playing = 0;
  for (int i = 0; i <= last; ++i) {
    ElementRecord& e = a.elements[i];
    if (!is_on(e) || !s.elements[i].voice) continue;
    // 0 means still playing, -1 finished; elements that are off or soundless keep their old value.
    e.sound_playing = 0;
    if (s.elements[i].voice->playing()) {
      ++playing;
    } else {
      e.sound_playing = -1;
    }
  }
  const int32_t mixing = settings().sound_mixing;
  // With nothing playing or unpositioned mixing, placements and the listener are left as they are.
  if (playing == 0 || mixing == 0) return;

  // The near list: the first entry farther than a candidate gives way to it.
  const size_t limit = static_cast<size_t>(kNearSoundLimits[std::clamp(mixing, 1, 3) - 1]);
  const ElementRecord& hearer = a.elements[s.hearer];
  s.near.clear();
  for (int i = 0; i <= last; ++i) {
    const ElementRecord& e = a.elements[i];
    if (!is_on(e) || !s.elements[i].voice || e.sound_playing != 0) continue;
    // An element offset by (3, -4, 0) from the hearer has distance 7.
    const int64_t d = std::llabs(int64_t{e.position_x} - hearer.position_x) +
                      std::llabs(int64_t{e.position_y} - hearer.position_y) +
                      std::llabs(int64_t{e.position_z} - hearer.position_z);
    if (s.near.size() < limit) {
      s.near.push_back({i, d});
      continue;
    }
    // The first farther entry is replaced, not the farthest: with [30, 50] a candidate at 20
    // leaves [20, 50].
    auto farther = std::find_if(s.near.begin(), s.near.end(), [d](const NearSound& n) { return n.distance > d; });
    if (farther != s.near.end()) *farther = {i, d};
  }
  for (int i = 0; i <= last; ++i) {
    const ElementRecord& e = a.elements[i];
    if (!is_on(e)) continue;
    if (i == s.hearer) {
      // The hearer's position and facing become the listener's whenever the hearer is on.
      s.listener.position = world_position(e);
      orientation_of(e, &s.listener.front, &s.listener.top);
      s.listener_changed = true;
    }
    ElementSound& v = s.elements[i];
    if (!v.voice) continue;
    const bool near = std::any_of(s.near.begin(), s.near.end(), [i](const NearSound& n) { return n.element == i; });
    // Voices in the near list get the far limit; the rest use their minimum distance as the
    // maximum, which mutes them beyond it.
    defer_placement(v, e, near ? kFarDistance : v.min_distance);
  }
}

void sound_commit() {
  SoundSystem& s = sound_system();
  if (!s.device) return;
  // Taken before the flag is cleared so that every voice rechecks its mute distance against a
  // moved listener.
  const bool listener_moved = s.listener_changed;
  if (s.listener_changed) {
    s.device->set_listener(s.listener.position, {}, s.listener.front, s.listener.top);
    s.listener_changed = false;
  }
  // Unpositioned voices carry no placement, so only the listener is updated.
  if (!s.positioned) return;
  for (ElementSound& v : s.elements) {
    if (!v.voice || !(v.changed || listener_moved)) continue;
    if (v.changed) v.placed = v.pending;
    v.changed = false;
    apply_placement(s, v);
  }
}

void sound_play(ElementRecord& e) {
  ElementSound* v = voice_of(e);
  if (!v) return;
  // With kSoundMode the voice is stopped, rewound and played with false; otherwise rewound and
  // played with true.
  if (e.flags & flag::kSoundMode) {
    v->voice->stop();
    v->voice->rewind();
    v->voice->play(false);
  } else {
    v->voice->rewind();
    v->voice->play(true);
  }
  // Under positioned mixing the element's current place is committed at once, keeping the pending
  // maximum distance.
  if (sound_system().positioned) {
    defer_placement(*v, e, v->pending.max_distance);
    sound_commit();
  }
}

void sound_stop(ElementRecord& e) {
  if (ElementSound* v = voice_of(e)) v->voice->stop();
}

bool sound_playing(const ElementRecord& e) {
  const ElementSound* v = voice_of(e);
  return v && v->voice->playing();
}

void sound_apply_rate(ElementRecord& e) {
  ElementSound* v = voice_of(e);
  if (!v) return;
  // A rate of 2048 on a 22050 Hz file gives 11025 Hz, then clamped to the allowed frequency range.
  const int64_t hz = int64_t{e.sound_rate} * e.sound_base_rate / kRateOne;
  v->voice->set_frequency(static_cast<int>(std::clamp<int64_t>(hz, kMinSoundFrequency, kMaxSoundFrequency)));
}

void sound_set_hearer(const ElementRecord& e) {
  const int i = element_index(e);
  // An element outside the arena leaves the hearer unchanged.
  if (i >= 0 && i < kMaxElements) sound_system().hearer = i;
}

void sound_stop_system() { sound_shutdown(); }

void sound_mute() {
  SoundSystem& s = sound_system();
  if (!s.device && !s.device_wanted) return;
  // The count grows even before the device opens; only the first mute saves the gain and silences
  // an open device.
  if (s.mutes++ > 0 || !s.device) return;
  s.gain_before_mute = s.device->master_gain();
  s.device->set_master_gain(0);
}

void sound_restore() {
  SoundSystem& s = sound_system();
  if (!s.device && !s.device_wanted) return;
  // A restore with no mutes does nothing; only the one that brings the count to zero sets the gain
  // back.
  if (s.mutes == 0 || --s.mutes > 0 || !s.device) return;
  s.device->set_master_gain(s.gain_before_mute);
}

void sound_restart_system() {
  SoundSystem& s = sound_system();
  // Copied because sound_setup's shutdown overwrites played_at_stop.
  const std::array<bool, kMaxElements> played = s.played_at_stop;
  sound_setup();
  Arena& a = arena();
  for (int i = 0; i < kMaxElements; ++i)
    if (played[i]) sound_play(a.elements[i]);
}

bool sound_media_start(std::span<const int16_t> stereo, int rate) {
  SoundSystem& s = sound_system();
  sound_media_stop();
  // At least one frame of kOutputChannels samples is needed.
  if (!open_device(s) || stereo.size() < audio::kOutputChannels) return false;
  s.media = s.device->create_voice(stereo, audio::kOutputChannels, rate);
  if (!s.media) return false;
  // A relative voice at the origin plays at the listener.
  s.media->set_relative(true);
  s.media->set_position({});
  s.media->play(false);
  return true;
}

bool sound_media_stream_start(int rate) {
  SoundSystem& s = sound_system();
  sound_media_stop();
  if (!open_device(s)) return false;
  // The stream voice is fed afterwards by sound_media_queue, which does nothing when no stream
  // exists.
  s.media_stream = s.device->create_stream_voice(rate);
  return s.media_stream != nullptr;
}

void sound_media_queue(std::span<const int16_t> stereo) {
  SoundSystem& s = sound_system();
  if (s.media_stream) s.media_stream->queue(stereo);
}

void sound_media_stop() {
  SoundSystem& s = sound_system();
  s.media.reset();
  s.media_stream.reset();
}

bool sound_media_active() {
  const SoundSystem& s = sound_system();
  return s.media || s.media_stream;
}

int sound_media_rate() {
  // May open the device; 0 when none is available.
  const audio::Device* device = open_device(sound_system());
  return device ? device->rate() : 0;
}

void sound_step_passed(int64_t ticks) {
  // Only headless runs drive the device by simulated time.
  if (!engine().harness.headless) return;
  SoundSystem& s = sound_system();
  const int rate = recording_rate();
  s.ticks_passed += ticks;
  // Frames come from the running tick total rather than each step's ticks, so fractions of a frame
  // carry forward instead of being lost.
  const int64_t target = s.ticks_passed * rate / kTicksPerSecond;
  const size_t frames = static_cast<size_t>(std::max<int64_t>(0, target - s.frames_recorded));
  s.frames_recorded += static_cast<int64_t>(frames);
  std::vector<int16_t> mix(frames * audio::kOutputChannels, 0);
  // Without a device the step records silence, keeping the recording's length matched to the time
  // that passed.
  if (s.device) s.device->render(mix);
  if (!engine().harness.audio_out_file.empty()) s.recording.insert(s.recording.end(), mix.begin(), mix.end());
}

bool sound_write_recording(std::string* error) {
  const std::string& path = engine().harness.audio_out_file;
  // With no output path there is nothing to write, and that counts as success.
  if (path.empty()) return true;
  SoundSystem& s = sound_system();
  const std::vector<uint8_t> image = audio::wav_file_image(s.recording, audio::kOutputChannels, recording_rate());
  // The recording is written as one WAV image at the recording rate.
  if (fs::write_atomic(path, image.data(), image.size())) return true;
  *error = "cannot write " + path;
  return false;
}

}  // namespace vexor
