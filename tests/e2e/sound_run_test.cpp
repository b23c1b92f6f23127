// Positioned sound heard through the engine binary: headless runs mix on the
// loopback device and write what the listener heard with --audio-out; every
// check here reads that file.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "core/engine_settings.h"
#include "e2e/project_fixture.h"
#include "platform/audio/wav_writer.h"
#include "platform/formats/wav_reader.h"
#include "platform/fs/fs.h"
#include "platform/profile/profile.h"

namespace vexor::test {
namespace {

// Samples per step follow from this rate: at 22050 Hz one step is 735 frames, so 45 steps must
// give 33075 frames, and step n's samples lie between (n - 1)/30 and n/30 seconds.
constexpr int kStepsPerSecond = 30;
// An amplitude of 1.0 reaches the largest 16-bit sample, so the default 0.3 peaks near 9830.
constexpr double kFullScale = 32767.0;

// One stretch of a tone: frequency (0 = silence) and length in seconds.
struct ToneSpan {
  double frequency;
  double seconds;
};

// Builds a mono 16-bit WAV image of the spans played one after another, as text that TempFolder
// can write.
std::string wav_text(const std::vector<ToneSpan>& spans, int rate, double amplitude) {
  std::vector<int16_t> samples;
  double phase = 0;
  for (const ToneSpan& s : spans) {
    // The count is truncated: a quarter second at 22050 Hz gives 5512 samples, not 5512.5.
    const size_t n = static_cast<size_t>(s.seconds * rate);
    for (size_t i = 0; i < n; ++i) {
      samples.push_back(static_cast<int16_t>(std::lround(amplitude * kFullScale * std::sin(phase))));
      // Phase runs on across spans, so a change of frequency continues the wave where it stood
      // instead of restarting it at zero.
      phase += 2 * std::numbers::pi * s.frequency / rate;
    }
  }
  const std::vector<uint8_t> image = audio::wav_file_image(samples, 1, rate);
  return std::string(image.begin(), image.end());
}

// A light element (cheap to draw) at (x, y, z) metres carrying `sound` with
// the sound settings field `settings`.
std::string emitter(const std::string& name, const std::string& sound, double x, double z,
                    const std::string& settings) {
  // Every field of the element line starts at "0" and only the ones set below differ; y in f[5]
  // stays 0.
  std::vector<std::string> f(50, "0");
  f[0] = name;
  f[1] = "./lights/default_.l3d";
  f[2] = sound.empty() ? "./sounds/null_.wav" : "./sounds/" + sound;
  f[3] = "-";
  f[4] = std::to_string(x);
  f[6] = std::to_string(z);
  f[32] = "1";
  f[35] = "10";
  f[36] = "0/0-0-0/0";
  f[37] = "0/1";
  f[38] = settings;
  std::string line;
  // Fields are joined by "|" with no separator before the first.
  for (size_t i = 0; i < f.size(); ++i) line += (i ? "|" : "") + f[i];
  return line;
}

// The hearer: element 0, a camera at the origin looking along +z.
std::string hearer() {
  // Uses the same 50-field layout as emitter, with the null sound so the hearer itself makes no
  // sound.
  std::vector<std::string> f(50, "0");
  f[0] = "Ears";
  f[1] = "./cameras/default_.03d";
  f[2] = "./sounds/null_.wav";
  f[3] = "-";
  f[32] = "1";
  f[36] = "0/0/63/47/0/20&40/7";
  f[37] = "0/1";
  f[38] = "4096/2/50/0/0";
  std::string line;
  for (size_t i = 0; i < f.size(); ++i) line += (i ? "|" : "") + f[i];
  return line;
}

// Samples are interleaved stereo: frame i has left at 2i and right at 2i + 1, so channel 0 is the
// left ear.
struct Heard {
  WavSound wav;
  size_t frame_at(double seconds) const { return static_cast<size_t>(seconds * wav.rate); }
  // Root mean square over frames [from, to); at 22050 Hz, 0.5 to 1.0 s covers frames 11025 to
  // 22049, and an empty range returns 0 instead of dividing by zero.
  double rms(int channel, double from, double to) const {
    double sum = 0;
    const size_t a = frame_at(from), b = frame_at(to);
    for (size_t i = a; i < b; ++i) {
      const double v = wav.samples[2 * i + static_cast<size_t>(channel)];
      sum += v * v;
    }
    return b > a ? std::sqrt(sum / static_cast<double>(b - a)) : 0;
  }
  double mono(size_t i) const { return (wav.samples[2 * i] + wav.samples[2 * i + 1]) / 2.0; }
  // Upward zero crossings per second.
  double frequency(double from, double to) const {
    int crossings = 0;
    // A 441 Hz tone over 0.2 to 0.8 s crosses upward about 265 times, and 265 / 0.6 gives about
    // 441.
    for (size_t i = frame_at(from) + 1; i < frame_at(to); ++i) crossings += mono(i - 1) < 0 && mono(i) >= 0;
    return crossings / (to - from);
  }
  // Amplitude of one frequency (Goertzel), in samples.
  double level(double frequency, double from, double to) const {
    const size_t a = frame_at(from), b = frame_at(to);
    const double w = 2 * std::numbers::pi * frequency / wav.rate;
    double s1 = 0, s2 = 0;
    for (size_t i = a; i < b; ++i) {
      const double s = mono(i) + 2 * std::cos(w) * s1 - s2;
      s2 = s1;
      s1 = s;
    }
    // The Goertzel power; max guards the square root against a tiny negative value from rounding,
    // and 2·sqrt(power)/N turns it into the peak amplitude, so a pure tone of amplitude A reads
    // about A.
    const double power = s1 * s1 + s2 * s2 - 2 * std::cos(w) * s1 * s2;
    return 2 * std::sqrt(std::max(0.0, power)) / static_cast<double>(b - a);
  }
};

// Each test starts from an initialised folder, writes its sounds under sounds/ and p.prj, then
// calls run once per case.
class SoundRunTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(run_vexor(dir.path(), {"init", "."}), 0); }

  void sound_file(const std::string& name, const std::vector<ToneSpan>& spans, int rate = 22050,
                  double amplitude = 0.3) {
    dir.write("sounds/" + name, wav_text(spans, rate, amplitude));
  }

  // Runs p.prj headless for `steps` with Sound and SoundMixing set; what
  // the listener heard.
  Heard run(int steps, int sound, int mixing) {
    // A fresh config.ini is written for every run, holding only Sound and SoundMixing.
    profile::ProfileText config;
    config.set_int32(kUserSettingsSection, "Sound", sound);
    config.set_int32(kUserSettingsSection, "SoundMixing", mixing);
    dir.write("config.ini", config.text());
    EXPECT_EQ(run_vexor(dir.path(), {"run", "p.prj", "--headless", "--steps", std::to_string(steps), "--audio-out",
                                     "heard.wav", "--dump-state", "dump.json"}),
              0);
    // If heard.wav is missing, h.wav stays default and the status check below fails.
    auto bytes = fs::read_bytes(dir.file("heard.wav"));
    Heard h;
    if (bytes) h.wav = read_wav(*bytes);
    EXPECT_EQ(h.wav.status, WavStatus::kOk);
    EXPECT_EQ(h.wav.channels, 2);
    EXPECT_EQ(h.wav.rate, static_cast<uint32_t>(sound_rate(sound)));
    // Exactly one logic step of samples per step.
    EXPECT_EQ(h.wav.frames(), static_cast<size_t>(steps) * h.wav.rate / kStepsPerSecond);
    return h;
  }

  // Sound 1 or lower mixes at 11025 Hz, 2 at 22050 Hz, and anything higher at 44100 Hz.
  static int sound_rate(int sound) { return sound <= 1 ? 11025 : sound == 2 ? 22050 : 44100; }

  TempFolder dir;
};

TEST_F(SoundRunTest, ASoundIsLouderOnTheHearersSide) {
  struct Case {
    const char* name;
    double x;
    int turn_degrees;
    bool left_louder;
  };
  const Case cases[] = {
      {"to the left", -4, 0, true},
      {"to the right", 4, 0, false},
      {"to the left of a hearer turned round", -4, 180, false},
  };
  sound_file("tone.wav", {{440, 1}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write_project_lines(dir, "p", {hearer(), emitter("Tone", "tone.wav", c.x, 0, "4096/1/50/0/0")},
                        {"rotation_y_set(element," + std::to_string(c.turn_degrees) + "dg)\r\n"});
    const Heard h = run(30, 2, 1);
    // Measured over half a second from 0.5 s on, after the start has settled; the louder side must
    // clear 300 and be half as loud again as the other.
    const double left = h.rms(0, 0.5, 1.0), right = h.rms(1, 0.5, 1.0);
    const double louder = c.left_louder ? left : right, quieter = c.left_louder ? right : left;
    EXPECT_GT(louder, 300.0);
    EXPECT_GT(louder, 1.5 * quieter) << "left " << left << ", right " << right;
  }
}

// Each tone has its own frequency, so the Goertzel level picks out one emitter in the mixed
// output.
TEST_F(SoundRunTest, OnlyTheNearSoundsAreHeardBeyondTheirMinimumDistance) {
  // Five tones ahead of the hearer; the last two are the nearest.
  const double frequencies[] = {300, 500, 700, 900, 1100};
  const double distances[] = {10, 9, 8, 3, 4};
  std::vector<std::string> lines{hearer()};
  for (int k = 0; k < 5; ++k) {
    const std::string name = "tone" + std::to_string(k) + ".wav";
    // At 0.15 each, the five tones peak at 0.75 of full scale together.
    sound_file(name, {{frequencies[k], 1}}, 22050, 0.15);
    lines.push_back(emitter("Tone", name, 0, distances[k], "4096/1/50/0/0"));
  }
  write_project_lines(dir, "p", lines);
  struct Case {
    int mixing;
    std::vector<bool> heard;
  };
  // With mixing 1 only the two nearest (3 m and 4 m) are heard, with 2 the four nearest, and with
  // 3 all five.
  const Case cases[] = {
      {1, {false, false, false, true, true}},
      {2, {false, true, true, true, true}},
      {3, {true, true, true, true, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("SoundMixing " + std::to_string(c.mixing));
    const Heard h = run(45, 2, c.mixing);
    for (int k = 0; k < 5; ++k) {
      const double level = h.level(frequencies[k], 0.5, 1.5);
      if (c.heard[k]) {
        EXPECT_GT(level, 200.0) << frequencies[k] << " Hz";
      } else {
        EXPECT_LT(level, 5.0) << frequencies[k] << " Hz";
      }
    }
  }
}

TEST_F(SoundRunTest, TheRateFactorScalesThePitch) {
  struct Case {
    const char* settings;
    const char* brain;
    double frequency;
  };
  // A first field of 4096 plays the file at its own pitch; 8192 doubles it, 2048 halves it, and
  // the samplerate_set case expects three times 441 Hz.
  const Case cases[] = {
      {"4096/1/50/0/0", "", 441},
      {"8192/1/50/0/0", "", 882},
      {"4096/1/50/0/0", "sound_rate_set(element,2048)\r\n", 220.5},
      {"4096/1/50/0/0", "samplerate_set(element,12288)\r\n", 1323},
      // 16 times 11,025 Hz is held at 100,000 Hz.
      {"65536/1/50/0/0", "", 441.0 * 100000 / 11025},
  };
  // Recorded at 11025 Hz and two seconds long, so the one-second run never reaches the end of the
  // file.
  sound_file("tone.wav", {{441, 2}}, 11025);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.settings) + " " + c.brain);
    write_project_lines(dir, "p", {hearer(), emitter("Tone", "tone.wav", 0, 2, c.settings)}, {"", c.brain});
    const Heard h = run(30, 3, 0);
    EXPECT_NEAR(h.frequency(0.2, 0.8), c.frequency, c.frequency * 0.02);
  }
}

TEST_F(SoundRunTest, RestartingTheSoundSystemPlaysFromTheStart) {
  // A quarter second at 400 Hz, then 1200 Hz: where the sound stands tells
  // the two tones apart.
  sound_file("two.wav", {{400, 0.25}, {1200, 0.75}});
  // Brains run four times before the first step: t = step + 4.
  write_project_lines(dir, "p", {hearer(), emitter("Two", "two.wav", 0, 2, "4096/1/50/0/0")},
                      {"var t\r\nt=t+1\r\nif t=19\r\nstop_sound_system()\r\nendif\r\n"
                       "if t=34\r\nrestart_sound_system()\r\nendif\r\n"});
  // The stop at t = 19 falls in step 15, whose samples start at 14 steps, and the restart at t =
  // 34 falls in step 30, starting at 29 steps; a 0.2 s window there sits within the 0.25 s of 400
  // Hz.
  const Heard h = run(45, 2, 0);
  const double step = 1.0 / kStepsPerSecond;
  EXPECT_GT(h.rms(0, 0.1, 14 * step), 1000.0) << "playing before the stop";
  EXPECT_EQ(h.rms(0, 14 * step, 29 * step), 0.0) << "silent while stopped";
  EXPECT_NEAR(h.frequency(29 * step, 29 * step + 0.2), 400, 20) << "from the start again";
}

TEST_F(SoundRunTest, WithoutMixingSoundsPlayUnpositioned) {
  // Far to the left: with mixing off both sides hear it at its own volume.
  sound_file("tone.wav", {{440, 1}});
  write_project_lines(dir, "p", {hearer(), emitter("Far", "tone.wav", -1000, 0, "4096/2/50/0/0")});
  const Heard flat = run(30, 2, 0);
  const double left = flat.rms(0, 0.5, 1.0), right = flat.rms(1, 0.5, 1.0);
  EXPECT_GT(left, 3000.0);
  // Unpositioned, the two sides may differ by at most 2%.
  EXPECT_NEAR(left, right, left * 0.02);
  const Heard placed = run(30, 2, 1);
  EXPECT_LT(placed.rms(0, 0.5, 1.0), left / 20) << "positioned, it is faint at that distance";
  // Positioned, the emitter at x = -1000 is fainter than a twentieth and louder on the left.
  EXPECT_GT(placed.rms(0, 0.5, 1.0), placed.rms(1, 0.5, 1.0));
}

TEST_F(SoundRunTest, AOneShotSoundOutlivesOff) {
  struct Case {
    const char* name;
    const char* settings;
    bool heard_after_off;
  };
  const Case cases[] = {
      {"one-shot", "4096/2/50/1/0", true},
      {"looping", "4096/2/50/0/0", false},
  };
  sound_file("tone.wav", {{440, 1}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The brain plays and switches off the emitter in the same pass when t = 6, early in the run.
    write_project_lines(dir, "p", {hearer(), emitter("Shot", "tone.wav", 0, 2, c.settings)},
                        {"", "var t\r\nt=t+1\r\nif t=6\r\nplay_sound(element)\r\noff(element)\r\nendif\r\n"});
    const Heard h = run(60, 2, 0);
    if (c.heard_after_off) {
      EXPECT_GT(h.rms(0, 0.2, 0.9), 1000.0);
    } else {
      EXPECT_EQ(h.rms(0, 0.2, 0.9), 0.0);
    }
    // The 1 s tone starts near the run's start, so by 1.3 s a one-shot has ended and a looping
    // sound was switched off; both must be silent.
    EXPECT_EQ(h.rms(0, 1.3, 1.9), 0.0) << "a one-shot sound plays once";
  }
}

}  // namespace
}  // namespace vexor::test
