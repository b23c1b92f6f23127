/*
 * Builds RIFF WAVE files in memory and checks read_wav's status, channel count and 16-bit samples
 * for each. put16, put32 and tag write little-endian fields and four-character tags; fmt_chunk and
 * data_chunk wrap them into chunks padded to even length, and riff adds the outer header. A table
 * covers PCM, extensible and IMA ADPCM decoding and each kind of refusal. A second test checks
 * stereo ADPCM interleaving, and a third decodes every corpus file and plays the accepted ones
 * through a loopback device.
 */
#include "platform/formats/wav_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/fs/fs.h"
#include "support/corpus.h"

namespace vexor {
namespace {

using Bytes = std::vector<uint8_t>;

// Least significant byte first; bits above 16 are dropped.
void put16(Bytes& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
// Low half first, so 0x01020304 is written as 04 03 02 01.
void put32(Bytes& b, uint32_t v) {
  put16(b, v & 0xffff);
  put16(b, v >> 16);
}
void tag(Bytes& b, const char* t) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(t[i]));
}

// Defaults give 16-bit mono PCM at 11025 Hz. The codes used below are 1 for PCM, 3 for float, 0x11
// for IMA ADPCM and 0xfffe for extensible.
struct Format {
  uint16_t code = 1;
  uint16_t channels = 1;
  uint32_t rate = 11025;
  uint16_t block_align = 2;
  uint16_t bits = 16;
  Bytes extra;  // after the 16 common bytes
};

// The byte rate is derived as rate times block_align, 22050 for the defaults. The size field
// counts the extra bytes but not the pad byte that evens an odd count.
Bytes fmt_chunk(const Format& f) {
  Bytes b;
  tag(b, "fmt ");
  put32(b, static_cast<uint32_t>(16 + f.extra.size()));
  put16(b, f.code);
  put16(b, f.channels);
  put32(b, f.rate);
  put32(b, f.rate * f.block_align);
  put16(b, f.block_align);
  put16(b, f.bits);
  b.insert(b.end(), f.extra.begin(), f.extra.end());
  if (f.extra.size() & 1) b.push_back(0);
  return b;
}

// UINT32_MAX means write the real size. Any other claimed value is written as is, with no padding,
// which lets a case claim 1000 bytes over three.
Bytes data_chunk(const Bytes& data, uint32_t claimed = UINT32_MAX) {
  Bytes b;
  tag(b, "data");
  put32(b, claimed == UINT32_MAX ? static_cast<uint32_t>(data.size()) : claimed);
  b.insert(b.end(), data.begin(), data.end());
  if (claimed == UINT32_MAX && (data.size() & 1)) b.push_back(0);
  return b;
}

// The size covers the WAVE tag and every chunk, which is everything after the first eight bytes.
Bytes riff(const std::vector<Bytes>& chunks) {
  Bytes body;
  tag(body, "WAVE");
  for (const Bytes& c : chunks) body.insert(body.end(), c.begin(), c.end());
  Bytes b;
  tag(b, "RIFF");
  put32(b, static_cast<uint32_t>(body.size()));
  b.insert(b.end(), body.begin(), body.end());
  return b;
}

Format adpcm_mono() {
  // One block: 4 header bytes and 4 data bytes, 1 + 8 samples.
  Format f{0x11, 1, 11025, 8, 4, {}};
  // Extra holds its own length, 2, then the samples per block, 9: one header sample plus eight
  // nibbles. The block-count case below overwrites byte 2 with 10.
  put16(f.extra, 2);
  put16(f.extra, 9);
  return f;
}

Format extensible_pcm16() {
  Format f{0xfffe, 1, 22050, 2, 16, {}};
  // Extra is 22 bytes long: 16 valid bits, a channel mask, then a 16-byte sub-format whose first
  // two bytes carry PCM's code 1.
  put16(f.extra, 22);
  put16(f.extra, 16);
  put32(f.extra, 4);  // channel mask
  put16(f.extra, 1);  // sub-format: PCM, then the rest of its identifier
  for (int i = 0; i < 14; ++i) f.extra.push_back(0);
  return f;
}

struct Case {
  const char* name;
  Bytes file;
  WavStatus status;
  int channels;
  std::vector<int16_t> samples;
};

TEST(WavReader, DecodesTheEncodingsItKnowsAndRefusesTheRest) {
  // ADPCM from predictor 100, step index 0: nibble 7 adds 11 (step 7, index
  // to 8), nibble 8 takes 2 (step 16, index back to 7), nibble 0 adds 1
  // (step 14, index 6), then zeros keep adding step / 8.
  const Bytes adpcm_block = {100, 0, 0, 0, 0x87, 0x00, 0x00, 0x00};
  // The header sample 100 comes first, then one sample per nibble, the low nibble of each byte
  // before the high one.
  const std::vector<int16_t> adpcm_decoded = {100, 111, 109, 110, 111, 112, 113, 114, 115};
  // 8-bit data is unsigned around 128 and scaled by 256, so 255 gives 32512 and 0 gives -32768.
  // Chunks are found in either order, and the pad byte after an odd chunk is skipped. A size past
  // the file end is cut to the bytes present, trailing bytes short of a frame are dropped, and no
  // whole frame gives kEmpty.
  const std::vector<Case> cases = {
      {"pcm8 mono", riff({fmt_chunk({1, 1, 8000, 1, 8, {}}), data_chunk({128, 255, 0, 129})}), WavStatus::kOk, 1,
       {0, 127 * 256, -128 * 256, 256}},
      {"pcm16 stereo", riff({fmt_chunk({1, 2, 44100, 4, 16, {}}), data_chunk({1, 0, 0xff, 0xff, 0, 0x80, 0xff, 0x7f})}),
       WavStatus::kOk, 2, {1, -1, -32768, 32767}},
      {"data before format", riff({data_chunk({5, 0}), fmt_chunk({1, 1, 8000, 2, 16, {}})}), WavStatus::kOk, 1, {5}},
      {"odd chunk padded", riff({data_chunk({2, 0, 9}), fmt_chunk({1, 1, 8000, 2, 16, {}})}), WavStatus::kOk, 1, {2}},
      {"extensible pcm", riff({fmt_chunk(extensible_pcm16()), data_chunk({7, 0, 8, 0})}), WavStatus::kOk, 1, {7, 8}},
      {"ima adpcm", riff({fmt_chunk(adpcm_mono()), data_chunk(adpcm_block)}), WavStatus::kOk, 1, adpcm_decoded},
      {"data cut by the file end", riff({fmt_chunk({1, 1, 8000, 2, 16, {}}), data_chunk({3, 0, 4}, 1000)}),
       WavStatus::kOk, 1, {3}},
      {"not riff", Bytes{'R', 'I', 'F', 'X', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}, WavStatus::kNotWav, 0, {}},
      {"no data chunk", riff({fmt_chunk({1, 1, 8000, 2, 16, {}})}), WavStatus::kNotWav, 0, {}},
      {"no format chunk", riff({data_chunk({1, 2})}), WavStatus::kNotWav, 0, {}},
      {"format too short", riff({Bytes{'f', 'm', 't', ' ', 4, 0, 0, 0, 1, 0, 1, 0}, data_chunk({1, 2})}),
       WavStatus::kBadFormat, 0, {}},
      {"float samples", riff({fmt_chunk({3, 1, 8000, 4, 32, {}}), data_chunk({0, 0, 0, 0})}), WavStatus::kUnsupported,
       0, {}},
      {"24-bit pcm", riff({fmt_chunk({1, 1, 8000, 3, 24, {}}), data_chunk({0, 0, 0})}), WavStatus::kUnsupported, 0, {}},
      {"three channels", riff({fmt_chunk({1, 3, 8000, 6, 16, {}}), data_chunk(Bytes(6))}), WavStatus::kUnsupported, 0,
       {}},
      {"no channels", riff({fmt_chunk({1, 0, 8000, 0, 16, {}}), data_chunk(Bytes(6))}), WavStatus::kUnsupported, 0, {}},
      {"rate zero", riff({fmt_chunk({1, 1, 0, 2, 16, {}}), data_chunk(Bytes(2))}), WavStatus::kUnsupported, 0, {}},
      {"block align contradicts", riff({fmt_chunk({1, 2, 8000, 2, 16, {}}), data_chunk(Bytes(8))}),
       WavStatus::kBadFormat, 0, {}},
      {"adpcm block count wrong", riff({fmt_chunk([] { Format f = adpcm_mono(); f.extra[2] = 10; return f; }()),
                                        data_chunk(adpcm_block)}),
       WavStatus::kBadFormat, 0, {}},
      {"adpcm step index past the table",
       riff({fmt_chunk(adpcm_mono()), data_chunk({0, 0, 89, 0, 0, 0, 0, 0})}), WavStatus::kBadFormat, 0, {}},
      {"no whole frame", riff({fmt_chunk({1, 2, 8000, 4, 16, {}}), data_chunk({1, 2, 3})}), WavStatus::kEmpty, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const WavSound w = read_wav(c.file);
    EXPECT_EQ(w.status, c.status);
    EXPECT_EQ(w.samples, c.samples);
    EXPECT_EQ(w.channels, c.channels);
    // Every prefix of the file is read without a fault, and never yields
    // more than the whole file does.
    for (size_t n = 0; n < c.file.size(); ++n) EXPECT_LE(read_wav({c.file.data(), n}).samples.size(), c.samples.size());
  }
}

TEST(WavReader, StereoAdpcmAlternatesChannelsEveryFourBytes) {
  // Block align 16 holds a four-byte header and four data bytes for each channel. With 9 samples
  // per block, that makes 9 frames.
  Format f{0x11, 2, 11025, 16, 4, {}};
  put16(f.extra, 2);
  put16(f.extra, 9);
  // Left starts at 10 and adds 1 per zero nibble; right starts at -10 and
  // takes 11 for nibble 15 (step 7: 7/8 + 7/4 + 7/2 + 7).
  const Bytes block = {10, 0, 0, 0, 0xf6, 0xff, 0, 0, 0, 0, 0, 0, 0x0f, 0, 0, 0};
  // Samples are interleaved left then right, so even indices belong to the left channel.
  const WavSound w = read_wav(riff({fmt_chunk(f), data_chunk(block)}));
  ASSERT_EQ(w.status, WavStatus::kOk);
  ASSERT_EQ(w.frames(), 9u);
  EXPECT_EQ(w.samples[0], 10);
  EXPECT_EQ(w.samples[1], -10);
  EXPECT_EQ(w.samples[2], 10);   // step 7 / 8 = 0
  EXPECT_EQ(w.samples[3], -21);
  EXPECT_EQ(w.samples[4], 10);
}

// Every file of the corpus either decodes and plays through the mixer, or
// is refused with no samples.
TEST(WavReader, EveryCorpusSoundPlaysOrIsRefusedCleanly) {
  VEXOR_NEEDS_CORPUS();
  std::unique_ptr<audio::Device> device = audio::Device::open_loopback(22050);
  ASSERT_NE(device, nullptr) << "the loopback device needs no sound hardware";
  int played = 0, refused = 0;
  for (const auto& entry : std::filesystem::directory_iterator(test::corpus_path("wav"))) {
    const std::string path = entry.path().string();
    SCOPED_TRACE(path);
    auto bytes = fs::read_bytes(path, kWavMaxFileBytes);
    ASSERT_TRUE(bytes);
    const WavSound w = read_wav(*bytes);
    // A refusal of any kind must carry no samples.
    if (w.status != WavStatus::kOk) {
      EXPECT_TRUE(w.samples.empty());
      ++refused;
      continue;
    }
    // Accepted sounds must be mono or stereo and hold whole frames.
    ASSERT_TRUE(w.channels == 1 || w.channels == 2);
    ASSERT_EQ(w.samples.size() % static_cast<size_t>(w.channels), 0u);
    std::unique_ptr<audio::Voice> voice = device->create_voice(w.samples, w.channels, static_cast<int>(w.rate));
    ASSERT_NE(voice, nullptr);
    voice->set_relative(true);
    voice->play(false);
    // Room for 2205 stereo frames, a tenth of a second at the device's 22050 Hz.
    std::vector<int16_t> mix(2 * 2205);
    device->render(mix);
    bool heard = false;
    for (int16_t s : mix) heard |= s != 0;
    // Some corpus sounds open with silence; those that do not must be heard.
    bool silent_start = true;
    // The opening counts as silent when each of the first 200 samples, or all of them if fewer,
    // stays under 64 in magnitude. Only then may the rendered mix be all zeros.
    for (size_t i = 0; i < std::min<size_t>(w.samples.size(), 200); ++i) silent_start &= std::abs(w.samples[i]) < 64;
    if (!silent_start) {
      EXPECT_TRUE(heard);
    }
    ++played;
  }
  EXPECT_GT(played, 5);
  EXPECT_GT(refused, 3);
}

}  // namespace
}  // namespace vexor
