// The media readers against files made by the tests themselves: pictures as
// playback time passes, the decoded sound track, MIDI songs, and files that
// must be refused.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <span>
#include <string>
#include <vector>

#include "platform/media/media_audio.h"
#include "platform/media/track_feed.h"
#include "platform/media/video_reader.h"
#include "support/media_maker.h"
#include "support/temp_folder.h"

namespace vexor::test {
namespace {

constexpr char kSoundFont[] = "/usr/share/sounds/sf2/default-GM.sf2";

int channel_distance(uint32_t a, uint32_t b) {
  int worst = 0;
  for (int shift : {0, 8, 16})
    worst = std::max(worst, std::abs(static_cast<int>((a >> shift) & 255) - static_cast<int>((b >> shift) & 255)));
  return worst;
}

double rms(const media::Pcm& pcm, size_t from, size_t to) {
  double sum = 0;
  for (size_t i = 2 * from; i < 2 * to && i < pcm.samples.size(); ++i) sum += static_cast<double>(pcm.samples[i]) * pcm.samples[i];
  return to > from ? std::sqrt(sum / (2.0 * static_cast<double>(to - from))) : 0;
}

class MediaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(write_test_video(video_path, spec, &error)) << error;
  }
  TempFolder dir;
  VideoSpec spec;  // 2 s at 10 pictures a second, 440 Hz
  std::string video_path = dir.file("clip.avi");
};

TEST_F(MediaTest, PicturesFollowThePlaybackTimeAndEndWithTheVideo) {
  std::string error;
  std::unique_ptr<media::VideoReader> video = media::VideoReader::open(video_path, &error);
  ASSERT_TRUE(video) << error;
  EXPECT_NEAR(video->duration_seconds(), 2.0, 0.15);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round ? "after rewinding" : "first play");
    EXPECT_FALSE(video->has_picture());
    EXPECT_TRUE(video->advance_to(0));
    ASSERT_TRUE(video->has_picture());
    // Scaled to twice the size: the halves keep their colours.
    std::vector<uint32_t> pixels;
    ASSERT_TRUE(video->picture(128, 96, &pixels));
    ASSERT_EQ(pixels.size(), 128u * 96u);
    EXPECT_LE(channel_distance(pixels[20 * 128 + 64], spec.top_colour), 8);
    EXPECT_LE(channel_distance(pixels[76 * 128 + 64], spec.bottom_colour), 8);
    EXPECT_TRUE(video->advance_to(1.95)) << "the last picture is still showing";
    EXPECT_FALSE(video->advance_to(2.0)) << "twenty pictures at ten a second last two seconds";
    if (round == 0) {
      ASSERT_TRUE(video->rewind());
    }
  }
}

TEST_F(MediaTest, TheSoundTrackIsDecodedToStereoAtTheAskedRate) {
  std::string error;
  const std::optional<media::Pcm> pcm = media::decode_audio(video_path, 11025, &error);
  ASSERT_TRUE(pcm) << error;
  EXPECT_EQ(pcm->rate, 11025);
  EXPECT_NEAR(static_cast<double>(pcm->frames()), 2.0 * 11025, 11025 * 0.02);
  // Both channels carry the mono tone; 440 upward zero crossings a second.
  int crossings = 0;
  for (size_t i = 1; i < 11025; ++i) {
    EXPECT_EQ(pcm->samples[2 * i], pcm->samples[2 * i + 1]);
    crossings += pcm->samples[2 * i - 2] < 0 && pcm->samples[2 * i] >= 0;
  }
  EXPECT_NEAR(crossings, 440, 3);
  EXPECT_GT(rms(*pcm, 0, 11025), 0.9 * spec.amplitude * 32767 / std::numbers::sqrt2) << "mono is heard at its own level";

  // A video without a sound track has an empty one.
  VideoSpec silent = spec;
  silent.tone_hz = 0;
  ASSERT_TRUE(write_test_video(dir.file("silent.avi"), silent, &error)) << error;
  const std::optional<media::Pcm> none = media::decode_audio(dir.file("silent.avi"), 11025, &error);
  ASSERT_TRUE(none) << error;
  EXPECT_EQ(none->frames(), 0u);
}

// A long track is handed on as it plays: before it starts only the lead is
// decoded, decoding never runs far ahead of playback, and the pieces joined
// are the whole track, resampled or not, and for a MIDI song too.
TEST(TrackFeedTest, ALongTrackIsDecodedAsItPlays) {
  TempFolder dir;
  dir.write("long.wav", tone_wav(30, 440, 22050));
  dir.write("song.mid", midi_song(8));  // four seconds
  struct Case {
    const char* name;
    std::string file;
    int rate;
    double seconds;  // about
  };
  const Case cases[] = {
      {"a sound file at its own rate", "long.wav", 22050, 30},
      {"a sound file resampled", "long.wav", 11025, 30},
      {"a MIDI song", "song.mid", 22050, 5},
  };
  constexpr double kStep = 1.0 / 30;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.file(c.file);
    const bool midi = c.file.ends_with(".mid");
    auto open = [&](std::string* error) {
      return midi ? media::TrackReader::open_midi(path, kSoundFont, c.rate, error)
                  : media::TrackReader::open(path, c.rate, error);
    };
    std::string error;
    std::unique_ptr<media::TrackReader> reader = open(&error);
    ASSERT_TRUE(reader) << error;
    const std::optional<media::Pcm> whole = media::read_whole_track(*reader, &error);
    ASSERT_TRUE(whole) << error;
    EXPECT_NEAR(static_cast<double>(whole->frames()) / c.rate, c.seconds, 1.5);

    std::vector<int16_t> heard;
    media::TrackFeed feed(open(&error), [&](std::span<const int16_t> piece) {
      heard.insert(heard.end(), piece.begin(), piece.end());
    });
    ASSERT_TRUE(feed.keep_ahead(0, &error)) << error;
    EXPECT_LE(feed.frames_decoded(), static_cast<size_t>(c.rate)) << "at most a second before it starts";
    EXPECT_EQ(heard.size(), 2 * feed.frames_decoded());
    double t = 0;
    while (!feed.finished(t) && t < 2 * c.seconds) {
      t += kStep;
      ASSERT_TRUE(feed.keep_ahead(t, &error)) << error;
      ASSERT_LE(feed.frames_decoded(), static_cast<size_t>((t + 1) * c.rate)) << "at " << t << " s";
    }
    EXPECT_NEAR(t, static_cast<double>(whole->frames()) / c.rate, kStep) << "it ends with the track";
    EXPECT_TRUE(heard == whole->samples) << heard.size() << " samples fed, " << whole->samples.size() << " in all";
  }
}

TEST_F(MediaTest, DamagedFilesAreRefused) {
  const std::string whole = dir.read("clip.avi");
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"text", "this is not a video\n"},
      {"empty", ""},
      {"a RIFF header alone", whole.substr(0, 12)},
      {"the headers without data", whole.substr(0, 200)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dir.write("bad.avi", c.bytes);
    std::string error;
    std::unique_ptr<media::VideoReader> video = media::VideoReader::open(dir.file("bad.avi"), &error);
    if (video) {
      // Opened from its headers: it must end without a picture.
      EXPECT_FALSE(video->advance_to(10));
      EXPECT_FALSE(video->has_picture());
    } else {
      EXPECT_FALSE(error.empty());
    }
    error.clear();
    const std::optional<media::Pcm> pcm = media::decode_audio(dir.file("bad.avi"), 11025, &error);
    EXPECT_TRUE(!pcm ? !error.empty() : pcm->frames() == 0);
  }
  // Cut in the middle: what is there plays, then it ends.
  dir.write("cut.avi", whole.substr(0, whole.size() / 2));
  std::string error;
  std::unique_ptr<media::VideoReader> cut = media::VideoReader::open(dir.file("cut.avi"), &error);
  ASSERT_TRUE(cut) << error;
  EXPECT_TRUE(cut->advance_to(0));
  EXPECT_TRUE(cut->has_picture());
  EXPECT_FALSE(cut->advance_to(60));
}

// A playlist or a concatenation makes FFmpeg read the files it names (one
// naming itself, without end): such files are refused even when what they
// name is a video the engine plays, and the message names their format.
TEST_F(MediaTest, FilesNamingOtherFilesAreRefused) {
  struct Case {
    const char* name;
    std::string text;
    const char* format;
  };
  const Case cases[] = {
      {"a concatenation", "ffconcat version 1.0\nfile clip.avi\n", "concat"},
      {"an HLS playlist", "#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXTINF:2,\nclip.avi\n#EXT-X-ENDLIST\n", "hls"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dir.write("list.avi", c.text);
    std::string error;
    EXPECT_FALSE(media::VideoReader::open(dir.file("list.avi"), &error));
    EXPECT_NE(error.find(c.format), std::string::npos) << error;
    error.clear();
    EXPECT_FALSE(media::decode_audio(dir.file("list.avi"), 11025, &error));
    EXPECT_NE(error.find(c.format), std::string::npos) << error;
  }
}

TEST(MidiTest, OnlyWholeMidiFilesAreAccepted) {
  const std::string song = midi_song(2);
  auto bytes = [](const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); };
  std::string no_tracks = song.substr(0, 14);
  no_tracks[11] = 0;
  std::string wrong_format = song;
  wrong_format[9] = 3;
  struct Case {
    const char* name;
    std::string file;
    bool whole;
  };
  const Case cases[] = {
      {"a song", song, true},
      {"cut inside the track", song.substr(0, song.size() - 3), false},
      {"cut inside the header", song.substr(0, 10), false},
      {"no track chunk", song.substr(0, 14), false},
      {"zero tracks", no_tracks, false},
      {"format 3", wrong_format, false},
      {"not MIDI", "RIFF" + song.substr(4), false},
  };
  for (const Case& c : cases) EXPECT_EQ(media::is_whole_midi_file(bytes(c.file)), c.whole) << c.name;
}

TEST(MidiTest, ASongIsRenderedWithTheSoundFont) {
  TempFolder dir;
  dir.write("song.mid", midi_song(2));  // two quarter notes: one second
  std::string error;
  const std::optional<media::Pcm> pcm = media::render_midi(dir.file("song.mid"), kSoundFont, 22050, &error);
  ASSERT_TRUE(pcm) << error;
  EXPECT_EQ(pcm->rate, 22050);
  // The song's second, then its notes ring out, shorter than two seconds.
  EXPECT_GT(pcm->frames(), 22050u);
  EXPECT_LT(pcm->frames(), 3u * 22050);
  EXPECT_GT(rms(*pcm, 0, 22050), 600.0);
  EXPECT_LT(rms(*pcm, pcm->frames() - 1024, pcm->frames()), 1.0) << "it ends quiet";

  struct Case {
    const char* name;
    std::string file, font;
  };
  dir.write("cut.mid", midi_song(2).substr(0, 20));
  const Case refused[] = {
      {"a damaged song", "cut.mid", kSoundFont},
      {"no such song", "none.mid", kSoundFont},
      {"no sound font", "song.mid", dir.file("none.sf2")},
      {"a sound font that is not one", "song.mid", dir.file("song.mid")},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.name);
    error.clear();
    EXPECT_FALSE(media::render_midi(dir.file(c.file), c.font, 22050, &error));
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
}  // namespace vexor::test
