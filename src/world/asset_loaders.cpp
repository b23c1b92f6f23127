// Aspect loaders of the kinds that are not images or ground maps: cameras,
// tracks, lights, visuals and X models.
#include "world/asset_loaders.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/fs/fs.h"
#include "platform/formats/visual_file.h"
#include "core/arena.h"
#include "core/engine_state.h"
#include "world/asset_heap.h"
#include "world/element_types.h"
#include "world/line_fields.h"
#include "world/scramble.h"

namespace vexor {

std::string working_path(std::string_view relative) { return engine().working_folder + std::string(relative); }

std::string aspect_read_path(std::string_view source) {
  const EngineState& s = engine();
  return scrambled_read_path(source, s.temp_file, s.stand_alone, s.no_scramble);
}

// Replaces the last three characters with a number of at least three digits: "a.pcx" and frame 2
// give "a.002"; a name shorter than three characters gives an empty text.
std::string image_frame_path(std::string_view first, int frame) {
  if (first.size() < 3) return {};
  char number[16];
  std::snprintf(number, sizeof number, "%03d", frame);
  return std::string(first.substr(0, first.size() - 3)) + number;
}

namespace {

// A camera file: 176 bytes or more, starting with its own kind tag.
std::optional<std::vector<uint8_t>> camera_file(std::string_view source) {
  // Reads through aspect_read_path; a file shorter than kCameraFileBytes, or whose first four
  // bytes are not the camera kind tag, is rejected.
  auto bytes = fs::read_bytes(aspect_read_path(source), kCameraFileMaxBytes);
  if (!bytes || bytes->size() < kCameraFileBytes) return std::nullopt;
  int32_t tag;
  std::memcpy(&tag, bytes->data(), 4);
  if (tag != kind::kCamera) return std::nullopt;
  return bytes;
}

}  // namespace

AspectResult load_camera(std::string_view path, ObjectRecord& o) {
  auto bytes = camera_file(path);
  // A rejected file falls back to the default camera in the working folder.
  if (!bytes) bytes = camera_file(working_path(kDefaultCamera));
  // Heap room is reserved even when both files fail, so the fallback record still points at a
  // zero-filled data block.
  int32_t at = aspect_heap_alloc(kCameraDataInts * 4);
  if (at == 0) return AspectResult::kHeapFull;
  if (!bytes) {
    o = ObjectRecord{};
    o.kind_tag = kind::kCamera;
    o.data = at;
    return AspectResult::kFallback;
  }
  // The file starts with the record itself and the data block follows it; the copied data field is
  // then replaced by the heap address.
  std::memcpy(&o, bytes->data(), sizeof o);
  std::memcpy(arena_pointer<uint8_t>(at), bytes->data() + sizeof o, kCameraDataInts * 4);
  o.data = at;
  return AspectResult::kOk;
}

AspectResult load_track(std::string_view path, ObjectRecord& o) {
  o.kind_tag = kind::kTrack;
  auto bytes = fs::read_bytes(aspect_read_path(path), kTrackFileMaxBytes);
  // A missing file still gets a zero-filled track of kEmptyTrackBytes.
  size_t size = bytes ? bytes->size() : kEmptyTrackBytes;
  int32_t at = aspect_heap_alloc(size);
  if (at == 0) return AspectResult::kHeapFull;
  if (bytes && !bytes->empty()) std::memcpy(arena_pointer<uint8_t>(at), bytes->data(), size);
  o.data = at;
  // Ints 1 and 2 hold the start and end addresses of the track bytes.
  o.ints()[1] = at;
  o.ints()[2] = at + static_cast<int32_t>(size);
  return bytes ? AspectResult::kOk : AspectResult::kFallback;
}

void load_light(std::string_view settings, ObjectRecord& o) {
  // Settings read as "a/r-g-b/c"; each component is clamped to 0..255 and packed as 0xRRGGBB, so
  // "5/255-128-0/7" gives colour 0xFF8000. Missing parts count as 0 or an empty text.
  std::vector<std::string> values = split(settings, '/');
  auto value = [&values](size_t i) -> std::string { return i < values.size() ? values[i] : std::string(); };
  std::vector<std::string> rgb = split(value(1), '-');
  int32_t colour = 0;
  for (size_t c = 0; c < 3; ++c) {
    int component = c < rgb.size() ? std::clamp(parse_leading_int(rgb[c]), 0, 255) : 0;
    colour = (colour << 8) | component;
  }
  o = ObjectRecord{};
  o.kind_tag = kind::kLight;
  o.ints()[1] = parse_leading_int(value(0));
  o.ints()[2] = colour;
  o.ints()[3] = parse_leading_int(value(2));
}

int visual_frames(std::string_view path) {
  std::optional<int> frames = visual_file_frame_count(path);
  if (!frames) frames = visual_file_frame_count(working_path(kDefaultVisual));
  // Falls back to the default visual's count and never returns less than one frame.
  return std::max(1, frames.value_or(1));
}

void make_visual_object(ObjectRecord& o, int frame) {
  o = ObjectRecord{};
  o.kind_tag = kind::kVisual;
  o.ints()[2] = frame;
}

void make_model_object(ObjectRecord& o, int element_index, int frame) {
  o = ObjectRecord{};
  o.kind_tag = kind::kModel;
  o.ints()[1] = element_index;
  o.ints()[2] = frame;
  o.ints()[3] = -1;  // no model loaded yet
}

}  // namespace vexor
