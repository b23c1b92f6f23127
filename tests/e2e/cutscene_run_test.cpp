// Cut-scenes and music through the engine binary: a video the test encodes
// itself is shown by `play` in the play window (checked in the screenshot),
// its sound reaches --audio-out, a scripted key stops it; a MIDI song plays
// as the play task; damaged files are refused and the run goes on.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "core/engine_settings.h"
#include "e2e/project_fixture.h"
#include "platform/display/display.h"
#include "platform/formats/wav_reader.h"
#include "platform/fs/fs.h"
#include "platform/profile/profile.h"
#include "support/media_maker.h"

namespace vexor::test {
namespace {

constexpr int kWarmUpSteps = 4;  // brains run this often before step 0
constexpr int kStepsPerSecond = 30;
constexpr int kSound22050 = 2;

struct Heard {
  WavSound wav;
  size_t frame_at(double seconds) const { return static_cast<size_t>(seconds * wav.rate); }
  double rms(double from, double to) const {
    double sum = 0;
    const size_t a = frame_at(from), b = std::min(frame_at(to), wav.frames());
    for (size_t i = a; i < b; ++i) sum += static_cast<double>(wav.samples[2 * i]) * wav.samples[2 * i];
    return b > a ? std::sqrt(sum / static_cast<double>(b - a)) : 0;
  }
  // Upward zero crossings a second of the left channel.
  double frequency(double from, double to) const {
    int crossings = 0;
    for (size_t i = frame_at(from) + 1; i < frame_at(to); ++i)
      crossings += wav.samples[2 * i - 2] < 0 && wav.samples[2 * i] >= 0;
    return crossings / (to - from);
  }
};

int channel_distance(uint32_t a, uint32_t b) {
  int worst = 0;
  for (int shift : {0, 8, 16})
    worst = std::max(worst, std::abs(static_cast<int>((a >> shift) & 255) - static_cast<int>((b >> shift) & 255)));
  return worst;
}

// The test video's two halves inside the 320 x 240 play window at (100, 60);
// the scene's own picture outside it.
void expect_video_in_play_window(const display::Surface& shot, const VideoSpec& spec) {
  struct Probe {
    int x, y;
    uint32_t colour;
    bool video;
  };
  const Probe probes[] = {
      {260, 70, spec.top_colour, true},      // upper half of the play window
      {110, 170, spec.top_colour, true},
      {260, 290, spec.bottom_colour, true},  // lower half
      {410, 190, spec.bottom_colour, true},
      {50, 30, spec.top_colour, false},      // outside it: the scene's picture
      {500, 400, spec.bottom_colour, false},
  };
  for (const Probe& p : probes) {
    const int d = channel_distance(shot.read(p.x, p.y), p.colour);
    if (p.video) {
      EXPECT_LE(d, 12) << p.x << "," << p.y;
    } else {
      EXPECT_GT(d, 40) << p.x << "," << p.y;
    }
  }
}

class CutsceneRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(run_vexor(dir.path(), {"init", "."}), 0);
    profile::ProfileText config;
    config.set_int32(kUserSettingsSection, "Sound", kSound22050);
    config.set_int32(kUserSettingsSection, "SoundMixing", 0);
    dir.write("config.ini", config.text());
  }

  // Runs p.prj headless for `steps` with an input script; the dump and what
  // the listener heard.
  Heard run(const std::string& brain, int steps, const std::string& script, std::vector<std::string> extra = {}) {
    write_project(dir, "p", {{"Viewer", brain}});
    dir.write("input.txt", script);
    std::vector<std::string> args{"run",   "p.prj",       "--headless",      "--steps", std::to_string(steps),
                                  "--input", "input.txt", "--audio-out", "heard.wav", "--dump-state",
                                  "dump.json"};
    args.insert(args.end(), extra.begin(), extra.end());
    EXPECT_EQ(run_vexor(dir.path(), args), 0);
    dump = dir.read("dump.json");
    EXPECT_EQ(dump_boxes(dump), std::vector<std::string>{}) << "the brain must compile";
    Heard h;
    if (auto bytes = fs::read_bytes(dir.file("heard.wav"))) h.wav = read_wav(*bytes);
    EXPECT_EQ(h.wav.status, WavStatus::kOk);
    // One step of sound for every step, waited ones included.
    EXPECT_EQ(h.wav.frames(), static_cast<size_t>(steps) * h.wav.rate / kStepsPerSecond);
    return h;
  }

  // Global 0: the brain's timer in the last step it ran: the warm-up
  // updates and one per step, but for the steps spent in a cut-scene.
  long long last_timer() const { return dump_globals(dump).at(0); }
  static long long timer_after(int steps, int waited) { return kWarmUpSteps + steps - 1 - waited; }

  TempFolder dir;
  std::string dump;
};

// In step 2 the brain plays intro.avi (2 s, 60 steps) in a 320 x 240 play
// window at (100, 60).
const std::string kPlayBrain =
    "global_set(0,timer(element))\r\n"
    "if timer(element)=" + std::to_string(kWarmUpSteps + 2) + "\r\n"
    "play_set(100,60,320,240,1)\r\n"
    "play(\"intro.avi\")\r\n"
    "endif\r\n";

TEST_F(CutsceneRunTest, AVideoPlaysIntoTheScreenshotAndTheSoundUntilAKeyStopsIt) {
  const VideoSpec spec;  // 64 x 48, 2 s, 440 Hz
  std::string error;
  ASSERT_TRUE(write_test_video(dir.file("intro.avi"), spec, &error)) << error;

  // Played whole: steps 3..62 pass inside `play`; step 12 shows the video.
  // Its sound starts with step 2.
  const Heard whole = run(kPlayBrain, 90, "", {"--screenshot", "whole.png", "--screenshot-step", "12"});
  EXPECT_EQ(last_timer(), timer_after(90, 60));
  std::optional<display::Surface> shot = display::load_png(dir.file("whole.png"), &error);
  ASSERT_TRUE(shot) << error;
  expect_video_in_play_window(*shot, spec);
  const double play_start = 2.0 / kStepsPerSecond;
  EXPECT_NEAR(whole.frequency(play_start + 0.1, play_start + 1.9), 440, 5);
  EXPECT_GT(whole.rms(play_start + 0.1, play_start + 1.9), 0.5 * 32767 * 0.7 * 0.8);
  EXPECT_EQ(whole.rms(play_start + 2.1, 3.0), 0.0) << "the sound ends with the video";

  // A key in step 20 stops it: steps 3..20 passed in `play`, and the
  // picture is the scene's again.
  const Heard stopped = run(kPlayBrain, 90, "20 key 57\n", {"--screenshot", "after.png", "--screenshot-step", "30"});
  EXPECT_EQ(last_timer(), timer_after(90, 18));
  shot = display::load_png(dir.file("after.png"), &error);
  ASSERT_TRUE(shot) << error;
  EXPECT_GT(channel_distance(shot->read(260, 70), spec.top_colour), 40);
  EXPECT_GT(stopped.rms(play_start + 0.1, 19.0 / kStepsPerSecond), 5000.0);
  EXPECT_EQ(stopped.rms(21.0 / kStepsPerSecond, 3.0), 0.0) << "silent once stopped";
}

// play_task of a video: the game goes on (no step is spent waiting) while
// the pictures show in the play window over each frame and the sound plays;
// once the video has ended the play window shows the scene again.
TEST_F(CutsceneRunTest, AVideoPlayTaskShowsOverTheGameWhileItGoesOn) {
  const VideoSpec spec;  // 2 s: steps 2..62
  std::string error;
  ASSERT_TRUE(write_test_video(dir.file("intro.avi"), spec, &error)) << error;
  std::string brain = kPlayBrain;
  brain.replace(brain.find("play(\""), 6, "play_task(\"");
  brain += "global_set(1,play_task_status())\r\n";
  const Heard heard = run(brain, 40, "", {"--screenshot", "task.png", "--screenshot-step", "12"});
  EXPECT_EQ(last_timer(), timer_after(40, 0));
  EXPECT_EQ(dump_globals(dump).at(1), -1) << "still playing at step 40";
  std::optional<display::Surface> shot = display::load_png(dir.file("task.png"), &error);
  ASSERT_TRUE(shot) << error;
  expect_video_in_play_window(*shot, spec);
  EXPECT_NEAR(heard.frequency(0.2, 1.2), 440, 5);

  run(brain, 90, "", {"--screenshot", "ended.png", "--screenshot-step", "80"});
  EXPECT_EQ(dump_globals(dump).at(1), 0) << "ended by step 90";
  shot = display::load_png(dir.file("ended.png"), &error);
  ASSERT_TRUE(shot) << error;
  EXPECT_GT(channel_distance(shot->read(260, 70), spec.top_colour), 40);
}

// `play` decodes a long track as it plays it, while play_task holds it
// decoded whole: started in the same step, the listener hears the same
// samples from both, across every piece boundary.
TEST_F(CutsceneRunTest, AStreamedTrackSoundsTheSameAsTheWholeTrack) {
  dir.write("tone.wav", tone_wav(3, 440, 22050));  // 90 steps: many pieces
  std::string brain = kPlayBrain;
  brain.replace(brain.find("intro.avi"), 9, "tone.wav");
  const Heard streamed = run(brain, 100, "");
  EXPECT_EQ(last_timer(), timer_after(100, 90));
  brain.replace(brain.find("play(\""), 6, "play_task(\"");
  const Heard whole = run(brain, 100, "");
  EXPECT_EQ(last_timer(), timer_after(100, 0));
  const double play_start = 2.0 / kStepsPerSecond;
  EXPECT_NEAR(streamed.frequency(play_start + 0.1, play_start + 2.9), 440, 5);
  EXPECT_EQ(streamed.rms(play_start + 3.01, 100.0 / kStepsPerSecond), 0.0) << "silent after the track";
  EXPECT_TRUE(streamed.wav.samples == whole.wav.samples);
}

TEST_F(CutsceneRunTest, RepetitionsPlayTheVideoAgainWithinTheStepLimit) {
  VideoSpec spec;
  spec.frames = 5;  // half a second: 15 steps
  std::string error;
  ASSERT_TRUE(write_test_video(dir.file("intro.avi"), spec, &error)) << error;
  std::string brain = kPlayBrain;
  brain.replace(brain.find("240,1)"), 6, "240,3)");
  run(brain, 60, "");
  EXPECT_EQ(last_timer(), timer_after(60, 3 * 15));
  // The harness's step limit comes during the cut-scene: the run ends there,
  // no brain running after the step that started it.
  run(brain, 20, "");
  EXPECT_EQ(dump_int(dump, "logic_steps"), 20);
  EXPECT_EQ(last_timer(), kWarmUpSteps + 2);
}

// The brain starts song.mid (2 s) as the play task in step 1 and samples
// play_task_status into globals 1 and 2; `stop` (a call) at `stop_step`.
std::string music_brain(int sample1, int sample2, int stop_step, const std::string& stop = "stop_task()") {
  auto at = [](int step) { return "if timer(element)=" + std::to_string(kWarmUpSteps + step) + "\r\n"; };
  std::string brain = "global_set(0,timer(element))\r\n" + at(1) + "play_task(\"song.mid\")\r\nendif\r\n";
  brain += at(sample1) + "global_set(1,play_task_status())\r\nendif\r\n";
  brain += at(sample2) + "global_set(2,play_task_status())\r\nendif\r\n";
  if (stop_step >= 0) brain += at(stop_step) + stop + "\r\nendif\r\n";
  return brain;
}

TEST_F(CutsceneRunTest, AMidiSongPlaysAsThePlayTask) {
  dir.write("song.mid", midi_song(4));
  struct Case {
    const char* name;
    const char* stop;
    int stop_step;
    int sample2;
    double silent_from;  // seconds
  };
  const Case cases[] = {
      {"to its end", "", -1, 100, 2.6},
      {"stopped by stop_task", "stop_task()", 30, 31, 31.0 / kStepsPerSecond},
      // Shutting the sound down ends the song with it.
      {"stopped by stop_sound_system", "stop_sound_system()", 30, 31, 31.0 / kStepsPerSecond},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Heard h = run(music_brain(15, c.sample2, c.stop_step, c.stop), 110, "");
    const std::vector<long long> g = dump_globals(dump);
    ASSERT_GE(g.size(), 3u);
    EXPECT_EQ(g[1], -1) << "playing";
    EXPECT_EQ(g[2], 0) << "ended";
    EXPECT_GT(h.rms(0.2, 0.9), 300.0);
    EXPECT_LT(h.rms(c.silent_from, 110.0 / kStepsPerSecond), 1.0);
  }
}

TEST_F(CutsceneRunTest, DamagedFilesAreRefusedAndTheRunGoesOn) {
  constexpr char kJunk[] = "RIFF\x10\x00\x00\x00" "AVI LIST not really";
  dir.write("junk.avi", std::string(kJunk, sizeof kJunk - 1));
  dir.write("junk.mid", midi_song(4).substr(0, 30));
  dir.write("song.mid", midi_song(4));
  // The brain tries each file in turn in steps 1..5 and samples the play
  // task's status after each.
  const std::string brain =
      "global_set(0,timer(element))\r\n"
      "if timer(element)=5\r\nplay(\"junk.avi\")\r\nendif\r\n"
      "if timer(element)=6\r\nplay_task(\"junk.avi\")\r\nglobal_set(1,play_task_status())\r\nendif\r\n"
      "if timer(element)=7\r\nplay(\"junk.mid\")\r\nendif\r\n"
      "if timer(element)=8\r\nplay_task(\"junk.mid\")\r\nglobal_set(2,play_task_status())\r\nendif\r\n"
      "if timer(element)=9\r\nplay(\"missing.avi\")\r\nplay_task(\"\")\r\nendif\r\n";
  const Heard h = run(brain, 12, "");
  EXPECT_EQ(last_timer(), timer_after(12, 0)) << "no step passed in a refused play";
  const std::vector<long long> g = dump_globals(dump);
  ASSERT_GE(g.size(), 3u);
  EXPECT_EQ(g[1], 0);
  EXPECT_EQ(g[2], 0);
  EXPECT_EQ(h.rms(0, 12.0 / kStepsPerSecond), 0.0);

  // Without the sound font the song is refused the same way.
  ::setenv("VEXOR_SOUND_FONT", dir.file("none.sf2").c_str(), 1);
  run(music_brain(15, 16, -1), 20, "");
  ::unsetenv("VEXOR_SOUND_FONT");
  const std::vector<long long> without_font = dump_globals(dump);
  ASSERT_GE(without_font.size(), 3u);
  EXPECT_EQ(without_font[1], 0);
}

// Files that make a demuxer follow other files, or block the reader: a
// playlist or a concatenation naming itself (followed without end, memory
// growing by the second) and pipes (opening one waits for a writer for
// good). Each is refused at once with a message; the run goes on to its end
// and writes its dump.
TEST_F(CutsceneRunTest, PlaylistsAndPipesAreRefusedAtOnce) {
  struct Case {
    const char* name;
    const char* text;   // x.avi's text; null: x.avi is a pipe
    bool pipe_segment;  // seg.avi is a pipe
  };
  const Case cases[] = {
      {"an HLS playlist naming itself", "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=1\nx.avi\n", false},
      {"an HLS media playlist naming itself", "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\nx.avi\n", false},
      {"a concatenation naming itself", "ffconcat version 1.0\nfile x.avi\nfile x.avi\n", false},
      {"a pipe", nullptr, false},
      {"a concatenation naming a pipe", "ffconcat version 1.0\nfile seg.avi\n", true},
  };
  constexpr int kSteps = 12;
  const std::string brain =
      "global_set(0,timer(element))\r\n"
      "if timer(element)=5\r\nplay(\"x.avi\")\r\nendif\r\n"
      "if timer(element)=6\r\nplay_task(\"x.avi\")\r\nglobal_set(1,play_task_status())\r\nendif\r\n";
  write_project(dir, "p", {{"Viewer", brain}});
  // One case; an ASSERT ends the case, not the whole table.
  auto check = [&](const Case& c) {
    std::filesystem::remove(dir.file("x.avi"));
    std::filesystem::remove(dir.file("seg.avi"));
    std::filesystem::remove(dir.file("dump.json"));
    if (c.text) {
      dir.write("x.avi", c.text);
    } else {
      ASSERT_EQ(::mkfifo(dir.file("x.avi").c_str(), 0644), 0);
    }
    if (c.pipe_segment) {
      ASSERT_EQ(::mkfifo(dir.file("seg.avi").c_str(), 0644), 0);
    }
    const WatchedRun run = run_vexor_watched(
        dir.path(), {"run", "p.prj", "--headless", "--steps", std::to_string(kSteps), "--dump-state", "dump.json"},
        60, engine_memory_ceiling_mb(1024));
    EXPECT_FALSE(run.killed) << "hung or grew to " << run.peak_rss_mb << " MB";
    EXPECT_EQ(run.status, 0);
    EXPECT_LT(run.peak_rss_mb, engine_memory_ceiling_mb(300));
    EXPECT_NE(run.errors.find("play: "), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find("x.avi"), std::string::npos) << run.errors;
    dump = dir.read("dump.json");
    EXPECT_EQ(dump_int(dump, "logic_steps"), kSteps);
    const std::vector<long long> g = dump_globals(dump);
    ASSERT_GE(g.size(), 2u) << "no dump";
    EXPECT_EQ(g[0], timer_after(kSteps, 0)) << "no step passed in a refused play";
    EXPECT_EQ(g[1], 0) << "no play task";
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    check(c);
  }
}

}  // namespace
}  // namespace vexor::test
