// Media files that tests make for themselves: a short AVI written with
// FFmpeg's own encoders (MJPEG pictures, PCM sound), a plain WAV tone of any
// length, and a tiny MIDI song.
#pragma once

#include <cstdint>
#include <string>

namespace vexor::test {

struct VideoSpec {
  int width = 64, height = 48;
  int frames_per_second = 10;
  int frames = 20;
  uint32_t top_colour = 0xC82878;     // 0xRRGGBB of the picture's upper half
  uint32_t bottom_colour = 0x28B43C;  // and of its lower half
  double tone_hz = 440;               // 0: no sound track
  int sound_rate = 22050;
  double amplitude = 0.5;             // of full scale
};

// Writes the video; false with a message when FFmpeg refuses.
bool write_test_video(const std::string& path, const VideoSpec& spec, std::string* error);

// A WAV file's bytes: a stereo sine tone of `seconds` at `rate` Hz, the
// right channel a fifth above the left, at half of full scale.
std::string tone_wav(double seconds, double hz, int rate);

// A format-0 MIDI file: `notes` quarter notes of middle C and up, at 120 beats
// a minute on a piano.
std::string midi_song(int notes);

}  // namespace vexor::test
