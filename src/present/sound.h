// Positioned sound of a running project: one voice per element with a sound,
// the hearer element as the listener, the near-sound list that lets only the
// nearest few voices be heard beyond their minimum distance, and the
// harness's recording of what a listener heard.
//
// Positions, velocities, distances and the listener are set as deferred
// settings; sound_commit() hands them to the device at the end of a render
// step. Headless jobs mix on a loopback device, one logic step of samples
// per step, so they need no sound hardware and are reproducible.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "core/element_record.h"

namespace vexor {

// The voice budget of each SoundMixing value 1..3 (0 = no 3D processing).
inline constexpr int kNearSoundLimits[] = {2, 4, 16};
inline constexpr int32_t kMinSoundFrequency = 100;
inline constexpr int32_t kMaxSoundFrequency = 100000;

// Output rate of a Sound setting: 11,025 Hz for 0 and 1, 22,050 Hz for 2,
// 44,100 Hz for 3 and above.
int sound_output_rate(int32_t sound_setting);

// Opens the device (unless the Sound setting is 0) and makes a voice for
// every element whose sound file loads; any earlier set-up is shut down
// first. Hearer = element 0.
void sound_setup();
// Stops and releases every voice (remembering which played) and the device.
void sound_shutdown();
// True while a device exists.
bool sound_available();

// Start of a run: every voice parked far away; looping sounds of elements
// that are on start, all others stop.
void sound_start_run();
// The render step's sound part: refreshes `sound_playing`, picks the near
// sounds and defers the listener and voice placements.
void sound_frame_update();
// Hands the deferred settings to the device.
void sound_commit();

// One-shot: stop, rewind, play once; looping: rewind, play looped; then the
// voice is placed at the element and committed.
void sound_play(ElementRecord& e);
void sound_stop(ElementRecord& e);
bool sound_playing(const ElementRecord& e);
// sound_rate x sound_base_rate / 4096, clamped to 100..100000 Hz.
void sound_apply_rate(ElementRecord& e);
void sound_set_hearer(const ElementRecord& e);
// stop_sound_system / restart_sound_system: the latter sets up again and
// plays from the start every sound that played at the last shutdown.
void sound_stop_system();
void sound_restart_system();
// Dialogs, pauses and saves silence the output; restore gives back the
// volume the mute kept.
void sound_mute();
void sound_restore();

// The media voice: the sound track of a video or of music, stereo, heard
// unpositioned at its own volume. One at a time; starting one replaces the
// last. False without a device or when the device refuses the samples.
bool sound_media_start(std::span<const int16_t> stereo, int rate);
// The media voice fed piece by piece instead: started with nothing to play
// at `rate` Hz, each piece queued plays on from the last. False without a
// device.
bool sound_media_stream_start(int rate);
void sound_media_queue(std::span<const int16_t> stereo);
void sound_media_stop();
// True while the media voice started last is still there: shutting the sound
// system down releases it.
bool sound_media_active();
// The rate media are best decoded at: the device's (0 without a device).
int sound_media_rate();

// The harness: a logic step of `ticks` (1/4500 s) has passed. Headless, the
// loopback device mixes exactly that much and the recording keeps it.
void sound_step_passed(int64_t ticks);
// Writes the recording to the harness's --audio-out file (true when none
// is asked for).
bool sound_write_recording(std::string* error);

}  // namespace vexor
