// MIDI songs: the file checks made before the media module's synthesizer is
// asked to render one.
#include <cstring>

#include "platform/fs/byte_order.h"
#include "platform/fs/fs.h"
#include "platform/media/media_audio.h"
#include "platform/media/media_module.h"

namespace vexor::media {

namespace {

constexpr size_t kMaxMidiBytes = size_t{4} << 20;
constexpr size_t kChunkHeaderBytes = 8;
constexpr uint32_t kMidiHeaderLength = 6;

}  // namespace

// Walks the chunk headers. The MThd header must be at least six bytes long and fit in the file,
// with a format of 0 to 2 and at least one track. Chunks are then skipped by their stated lengths
// until that many MTrk chunks are counted, and other chunk types are passed over. For example, a
// 14-byte header chunk followed by an MTrk of length 10 needs at least 32 bytes.
bool is_whole_midi_file(const std::vector<uint8_t>& bytes) {
  const size_t size = bytes.size();
  if (size < kChunkHeaderBytes + kMidiHeaderLength || std::memcmp(bytes.data(), "MThd", 4) != 0) return false;
  const uint8_t* p = bytes.data();
  const uint32_t header_length = load_be32(p + 4);
  const uint16_t format = load_be16(p + 8);
  const uint16_t tracks = load_be16(p + 10);
  if (header_length < kMidiHeaderLength || format > 2 || tracks == 0) return false;
  if (header_length > size - kChunkHeaderBytes) return false;
  size_t at = kChunkHeaderBytes + header_length;
  int found = 0;
  while (found < tracks) {
    if (size - at < kChunkHeaderBytes) return false;
    const uint32_t length = load_be32(p + at + 4);
    // Comparing against what is left after `at`, rather than adding to `at`, keeps a huge 32-bit
    // length from wrapping the sum; `at` never passes `size`, since each step was checked.
    if (length > size - at - kChunkHeaderBytes) return false;
    if (std::memcmp(p + at, "MTrk", 4) == 0) ++found;
    at += kChunkHeaderBytes + length;
  }
  return true;
}

// The cheap checks run before the module is loaded, so a missing or broken song or sound font is
// reported without loading the codec libraries. The song's bytes are handed over whole, so the
// reader keeps no file open, which is why it gets nullopt.
std::unique_ptr<TrackReader> TrackReader::open_midi(const std::string& path, const std::string& sound_font,
                                                    int rate, std::string* error) {
  std::optional<std::vector<uint8_t>> bytes = fs::read_bytes(path, kMaxMidiBytes);
  if (!bytes) {
    *error = "cannot read " + path;
    return nullptr;
  }
  if (!is_whole_midi_file(*bytes)) {
    *error = path + " is not a whole MIDI file";
    return nullptr;
  }
  if (!fs::is_regular_file(sound_font)) {
    *error = "no sound font at " + sound_font + " to play " + path;
    return nullptr;
  }
  const MediaModuleCalls* calls = media_module(error);
  if (!calls) return nullptr;
  void* track = calls->midi_track_open(*bytes, path, sound_font, rate, error);
  if (!track) return nullptr;
  return std::unique_ptr<TrackReader>(new TrackReader(std::nullopt, track, calls, rate));
}

std::optional<Pcm> render_midi(const std::string& path, const std::string& sound_font, int rate,
                               std::string* error) {
  std::unique_ptr<TrackReader> reader = TrackReader::open_midi(path, sound_font, rate, error);
  if (!reader) return std::nullopt;
  return read_whole_track(*reader, error);
}

}  // namespace vexor::media
