// Sound output through OpenAL Soft: one device with its listener, and voices
// (a source with its own buffer) placed in the engine's left-handed space
// (x right, y up, z ahead), turned here into OpenAL's right-handed one.
//
// Two back ends: the default output device, mixed in real time, and a
// loopback device that mixes only when render() asks, into memory, needing
// no sound hardware; headless runs use it in step with the virtual clock.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <span>

namespace vexor::audio {

struct Vec3 {
  float x = 0, y = 0, z = 0;
};

// Output is always stereo.
inline constexpr int kOutputChannels = 2;

class Voice {
 public:
  Voice(unsigned source, unsigned buffer, int rate);
  ~Voice();
  Voice(const Voice&) = delete;
  Voice& operator=(const Voice&) = delete;

  int base_rate() const { return base_rate_; }
  void play(bool loop);
  void stop();
  void rewind();
  bool playing() const;
  // Playback rate in Hz, the recorded rate being base_rate().
  void set_frequency(int hz);
  // Linear gain; 1 = as recorded.
  void set_gain(float gain);
  // Relative voices sit at the listener and are heard unpositioned.
  void set_relative(bool relative);
  void set_position(Vec3 p);
  void set_velocity(Vec3 v);
  void set_distances(float min_distance, float max_distance);
  void set_rolloff(float factor);

 private:
  unsigned source_;
  unsigned buffer_;
  int base_rate_;
};

// A stereo voice heard unpositioned, fed piece by piece: each piece queued
// plays on from the last without a gap. A voice that ran dry starts again
// with the next piece.
class StreamVoice {
 public:
  StreamVoice(unsigned source, int rate);
  ~StreamVoice();
  StreamVoice(const StreamVoice&) = delete;
  StreamVoice& operator=(const StreamVoice&) = delete;

  // Queues interleaved stereo samples at the voice's rate and keeps the
  // voice playing; false when OpenAL refuses them.
  bool queue(std::span<const int16_t> stereo);

 private:
  // Releases the buffers already played.
  void release_played();
  unsigned source_;
  int rate_;
  std::deque<unsigned> buffers_;  // queued, oldest first
};

class Device {
 public:
  // The default output device mixing at `rate` Hz; null when there is none.
  static std::unique_ptr<Device> open_output(int rate);
  // A device mixing into memory at `rate` Hz; null when OpenAL lacks it.
  static std::unique_ptr<Device> open_loopback(int rate);
  ~Device();
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;

  int rate() const { return rate_; }
  bool is_loopback() const { return loopback_; }

  // Loopback only: mixes the next `out.size() / 2` stereo frames.
  void render(std::span<int16_t> out);

  // A voice for `frames` frames of interleaved 16-bit samples of 1 or 2
  // channels at `rate` Hz; null when OpenAL refuses it. Voices must go
  // before their device.
  std::unique_ptr<Voice> create_voice(std::span<const int16_t> samples, int channels, int rate);
  // A voice to feed stereo pieces at `rate` Hz; null when OpenAL refuses it.
  std::unique_ptr<StreamVoice> create_stream_voice(int rate);

  void set_listener(Vec3 position, Vec3 velocity, Vec3 front, Vec3 top);
  void set_master_gain(float gain);
  float master_gain() const;
  void set_doppler_factor(float factor);

 private:
  Device(void* device, void* context, int rate, bool loopback);
  void* device_;
  void* context_;
  int rate_;
  bool loopback_;
};

// Hundredths of a decibel (0 = full, negative = quieter) as a linear gain.
float gain_of_millibels(int32_t millibels);

}  // namespace vexor::audio
