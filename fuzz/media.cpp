// Video and music files through the engine's own media open path, as `play`
// and `play_task` take them: the input is written to a regular file, opened
// and size-checked by the engine, read by the decoders only through their
// I/O context and refused unless it is one of the played formats. A few
// pictures and the whole sound track are decoded.
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "platform/media/media_audio.h"
#include "platform/media/video_reader.h"

using namespace vexor;

namespace {

constexpr int kRate = 11025;
constexpr int kPictures = 8;
constexpr double kPictureSeconds = 0.1;
constexpr int kShownWidth = 32, kShownHeight = 24;

void decode_pictures(const std::string& path) {
  std::string error;
  std::unique_ptr<media::VideoReader> video = media::VideoReader::open(path, &error);
  fuzz::check(video || !error.empty(), "a refused video says why");
  if (!video) return;
  std::vector<uint32_t> pixels;
  for (int i = 0; i < kPictures && video->advance_to(i * kPictureSeconds); ++i) {
    if (video->has_picture() && video->picture(kShownWidth, kShownHeight, &pixels))
      fuzz::check(pixels.size() == size_t{kShownWidth} * kShownHeight, "a picture has the size asked for");
  }
}

void decode_sound(const std::string& path) {
  std::string error;
  const std::optional<media::Pcm> pcm = media::decode_audio(path, kRate, &error);
  fuzz::check(pcm || !error.empty(), "a refused sound says why");
  if (!pcm) return;
  fuzz::check(pcm->samples.size() % 2 == 0, "a track holds whole stereo frames");
  fuzz::check(pcm->frames() <= size_t{media::kMaxTrackSeconds} * kRate, "a track is no longer than the longest kept");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::init_engine();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzz::write_input("input.avi", data, size);
  decode_pictures(path);
  decode_sound(path);
  if (media::is_whole_midi_file(std::vector<uint8_t>(data, data + size)))
    fuzz::check(size >= 22, "a whole MIDI file has a header and a track chunk");
  return 0;
}
