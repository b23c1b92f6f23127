/*
 * Wraps OpenAL for the engine. A Device owns an ALC device and a context it makes current, so
 * every later Voice and StreamVoice call acts on that context. A Voice owns one source and one
 * whole-sound buffer. A StreamVoice owns a source and a queue of per-chunk buffers, deleting each
 * one once played. A loopback Device renders the mix into the caller's 16-bit buffer. Every
 * position, velocity and orientation has its z negated on the way in.
 */
#include "platform/audio/audio.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/audio/library_messages.h"

namespace vexor::audio {

namespace {

// The header keeps the device and context as void pointers; these casts turn them back into ALC
// types.
ALCdevice* as_device(void* p) { return static_cast<ALCdevice*>(p); }
ALCcontext* as_context(void* p) { return static_cast<ALCcontext*>(p); }

// OpenAL looks down -z; the engine looks down +z.
void put(ALuint source, ALenum what, Vec3 v) { alSource3f(source, what, v.x, v.y, -v.z); }

struct LoopbackCalls {
  LPALCLOOPBACKOPENDEVICESOFT open = nullptr;
  LPALCISRENDERFORMATSUPPORTEDSOFT supported = nullptr;
  LPALCRENDERSAMPLESSOFT render = nullptr;
};

const LoopbackCalls& loopback_calls() {
  // The extension entry points are looked up once per process. Without ALC_SOFT_loopback all three
  // stay null and open_loopback returns null.
  static const LoopbackCalls calls = [] {
    // Library messages are routed before the first ALC call is made.
    route_sound_library_messages();
    LoopbackCalls c;
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) return c;
    c.open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    c.supported = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
        alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
    c.render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    return c;
  }();
  return calls;
}

}  // namespace

Voice::Voice(unsigned source, unsigned buffer, int rate) : source_(source), buffer_(buffer), base_rate_(rate) {}

Voice::~Voice() {
  alSourceStop(source_);
  // The buffer is detached first because OpenAL refuses to delete a buffer still attached to a
  // source.
  alSourcei(source_, AL_BUFFER, 0);
  alDeleteSources(1, &source_);
  alDeleteBuffers(1, &buffer_);
}

void Voice::play(bool loop) {
  alSourcei(source_, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
  alSourcePlay(source_);
}

void Voice::stop() { alSourceStop(source_); }

void Voice::rewind() { alSourceRewind(source_); }

bool Voice::playing() const {
  ALint state = AL_STOPPED;
  alGetSourcei(source_, AL_SOURCE_STATE, &state);
  return state == AL_PLAYING;
}

// Pitch is the ratio to the rate the buffer was made with: a 22050 Hz sound set to 44100 Hz plays
// at pitch 2.
void Voice::set_frequency(int hz) { alSourcef(source_, AL_PITCH, static_cast<float>(hz) / static_cast<float>(base_rate_)); }

void Voice::set_gain(float gain) { alSourcef(source_, AL_GAIN, gain); }

void Voice::set_relative(bool relative) {
  alSourcei(source_, AL_SOURCE_RELATIVE, relative ? AL_TRUE : AL_FALSE);
  // A relative source at zero position and zero velocity plays at the listener, with no panning
  // and no Doppler shift.
  if (relative) {
    put(source_, AL_POSITION, {});
    put(source_, AL_VELOCITY, {});
  }
}

void Voice::set_position(Vec3 p) { put(source_, AL_POSITION, p); }

void Voice::set_velocity(Vec3 v) { put(source_, AL_VELOCITY, v); }

void Voice::set_distances(float min_distance, float max_distance) {
  // Under the clamped inverse model, closer than the reference distance plays at full gain, and
  // beyond the maximum distance the gain stops falling.
  alSourcef(source_, AL_REFERENCE_DISTANCE, min_distance);
  alSourcef(source_, AL_MAX_DISTANCE, max_distance);
}

void Voice::set_rolloff(float factor) { alSourcef(source_, AL_ROLLOFF_FACTOR, factor); }

StreamVoice::StreamVoice(unsigned source, int rate) : source_(source), rate_(rate) {
  // A stream voice is always fixed at the listener.
  alSourcei(source_, AL_SOURCE_RELATIVE, AL_TRUE);
  put(source_, AL_POSITION, {});
  put(source_, AL_VELOCITY, {});
}

StreamVoice::~StreamVoice() {
  alSourceStop(source_);
  alSourcei(source_, AL_BUFFER, 0);
  alDeleteSources(1, &source_);
  for (ALuint b : buffers_) alDeleteBuffers(1, &b);
}

// Processed buffers leave the front of the source's queue in the order they were queued, which
// buffers_ mirrors.
void StreamVoice::release_played() {
  ALint played = 0;
  alGetSourcei(source_, AL_BUFFERS_PROCESSED, &played);
  for (; played > 0 && !buffers_.empty(); --played) {
    ALuint b = buffers_.front();
    alSourceUnqueueBuffers(source_, 1, &b);
    alDeleteBuffers(1, &b);
    buffers_.pop_front();
  }
}

bool StreamVoice::queue(std::span<const int16_t> stereo) {
  // Less than one stereo frame (two samples) queues nothing and still reports success.
  if (stereo.size() < kOutputChannels) return true;
  // A stopped source would play its whole queue again from the start; what
  // it played goes first.
  release_played();
  // Clearing the error state first means later checks see only errors from these calls.
  alGetError();
  ALuint buffer = 0;
  alGenBuffers(1, &buffer);
  if (alGetError() != AL_NO_ERROR) return false;
  alBufferData(buffer, AL_FORMAT_STEREO16, stereo.data(), static_cast<ALsizei>(stereo.size_bytes()), rate_);
  // The buffer is queued only if its data was accepted; the check after it covers both steps.
  if (alGetError() == AL_NO_ERROR) alSourceQueueBuffers(source_, 1, &buffer);
  if (alGetError() != AL_NO_ERROR) {
    alDeleteBuffers(1, &buffer);
    return false;
  }
  buffers_.push_back(buffer);
  ALint state = AL_STOPPED;
  alGetSourcei(source_, AL_SOURCE_STATE, &state);
  // A source that ran dry, or never started, is started again on the new data.
  if (state != AL_PLAYING) alSourcePlay(source_);
  return true;
}

Device::Device(void* device, void* context, int rate, bool loopback)
    : device_(device), context_(context), rate_(rate), loopback_(loopback) {}

Device::~Device() {
  // The context is released as current before it is destroyed.
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(as_context(context_));
  alcCloseDevice(as_device(device_));
}

namespace {

// A context on `device` made current, with the engine's distance model; on
// failure the device is closed and null returned.
ALCcontext* current_context(ALCdevice* device, const ALCint* attributes) {
  ALCcontext* context = alcCreateContext(device, attributes);
  // A context that cannot be made current is destroyed too, and the device is closed in both
  // failure cases.
  if (!context || !alcMakeContextCurrent(context)) {
    if (context) alcDestroyContext(context);
    alcCloseDevice(device);
    return nullptr;
  }
  // The distance model is per context, so each new context sets it.
  alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
  return context;
}

}  // namespace

std::unique_ptr<Device> Device::open_output(int rate) {
  route_sound_library_messages();
  ALCdevice* device = alcOpenDevice(nullptr);
  if (!device) return nullptr;
  // ALC attribute lists end with a 0.
  const ALCint attributes[] = {ALC_FREQUENCY, rate, 0};
  ALCcontext* context = current_context(device, attributes);
  if (!context) return nullptr;
  return std::unique_ptr<Device>(new Device(device, context, rate, false));
}

std::unique_ptr<Device> Device::open_loopback(int rate) {
  const LoopbackCalls& calls = loopback_calls();
  // All three loopback entry points are needed; any missing one means no loopback device.
  if (!calls.open || !calls.supported || !calls.render) return nullptr;
  ALCdevice* device = calls.open(nullptr);
  if (!device) return nullptr;
  // Float output, no limiter and no head-related filters: the mix is the
  // plain sum of the voices, the same on every machine.
  if (!calls.supported(device, rate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT)) {
    alcCloseDevice(device);
    return nullptr;
  }
  const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                               ALC_FREQUENCY, rate, ALC_HRTF_SOFT, ALC_FALSE, ALC_OUTPUT_LIMITER_SOFT, ALC_FALSE, 0};
  ALCcontext* context = current_context(device, attributes);
  if (!context) return nullptr;
  return std::unique_ptr<Device>(new Device(device, context, rate, true));
}

void Device::render(std::span<int16_t> out) {
  // A non-loopback device leaves `out` untouched.
  if (!loopback_ || out.empty()) return;
  std::vector<float> mix(out.size());
  // ALC counts frames, not samples: 1024 stereo samples are 512 frames.
  loopback_calls().render(as_device(device_), mix.data(), static_cast<ALCsizei>(out.size() / kOutputChannels));
  for (size_t i = 0; i < out.size(); ++i)
    out[i] = static_cast<int16_t>(std::lround(std::clamp(mix[i], -1.0f, 1.0f) * 32767.0f));
}

std::unique_ptr<Voice> Device::create_voice(std::span<const int16_t> samples, int channels, int rate) {
  if ((channels != 1 && channels != 2) || rate <= 0 || samples.empty()) return nullptr;
  alGetError();
  ALuint buffer = 0, source = 0;
  alGenBuffers(1, &buffer);
  if (alGetError() != AL_NO_ERROR) return nullptr;
  alBufferData(buffer, channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, samples.data(),
               static_cast<ALsizei>(samples.size_bytes()), rate);
  // A source is made only if the buffer data was accepted; the check after it frees whatever was
  // created.
  if (alGetError() == AL_NO_ERROR) alGenSources(1, &source);
  if (alGetError() != AL_NO_ERROR) {
    if (source) alDeleteSources(1, &source);
    alDeleteBuffers(1, &buffer);
    return nullptr;
  }
  alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
  return std::make_unique<Voice>(source, buffer, rate);
}

std::unique_ptr<StreamVoice> Device::create_stream_voice(int rate) {
  if (rate <= 0) return nullptr;
  alGetError();
  ALuint source = 0;
  alGenSources(1, &source);
  if (alGetError() != AL_NO_ERROR) return nullptr;
  return std::make_unique<StreamVoice>(source, rate);
}

void Device::set_listener(Vec3 position, Vec3 velocity, Vec3 front, Vec3 top) {
  alListener3f(AL_POSITION, position.x, position.y, -position.z);
  alListener3f(AL_VELOCITY, velocity.x, velocity.y, -velocity.z);
  const ALfloat orientation[] = {front.x, front.y, -front.z, top.x, top.y, -top.z};
  alListenerfv(AL_ORIENTATION, orientation);
}

void Device::set_master_gain(float gain) { alListenerf(AL_GAIN, gain); }

float Device::master_gain() const {
  // The gain stays 1 if the query writes nothing.
  ALfloat gain = 1;
  alGetListenerf(AL_GAIN, &gain);
  return gain;
}

void Device::set_doppler_factor(float factor) { alDopplerFactor(factor); }

float gain_of_millibels(int32_t millibels) {
  // Millibels are clamped to -10000..0, so a positive value never amplifies. -10000 and below is
  // silence, 0 gives 1.0, and -2000 gives 10^-1 = 0.1.
  const int32_t clamped = std::clamp(millibels, -10000, 0);
  return clamped <= -10000 ? 0.0f : static_cast<float>(std::pow(10.0, clamped / 2000.0));
}

}  // namespace vexor::audio
