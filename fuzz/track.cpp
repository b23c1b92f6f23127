// Track files (".i3d") as a TRACK element loads them, played forwards,
// looping and backwards into another element's velocity and spin.
#include <cstring>

#include "builtins/track_builtins.h"
#include "fuzz_support.h"
#include "core/arena.h"
#include "world/asset_heap.h"
#include "world/asset_loaders.h"
#include "world/references.h"
#include "world/track_recording.h"

using namespace vexor;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::init_engine();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string path = fuzz::write_input("t.i3d", data, size);
  aspect_heap_reset();
  Arena& a = arena();
  ObjectRecord& o = a.objects[0];
  o = ObjectRecord{};
  if (load_track(path, o) != AspectResult::kOk) return 0;

  ElementRecord& track = a.elements[0];
  ElementRecord& player = a.elements[1];
  std::memset(&track, 0, sizeof track);
  std::memset(&player, 0, sizeof player);
  track.first_frame = track.current_frame = object_ref(0);
  track.frame_count = 1;
  track.track_data = o.data;
  const int32_t t = element_ref(0), p = element_ref(1);

  // Every record once each way, and a lap and a half of looping.
  const int records = static_cast<int>(size / kTrackRecordBytes);
  for (int i = 0; i <= records && builtin_track_play(p, t, 0, 0, 0, p) == 0; ++i) {
  }
  for (int i = 0; i <= records + 1; ++i) builtin_track_play_back(p, t, 0, 0, 0, p);
  builtin_track_play_reset(t, records / 2, 0, 0, 0, p);
  for (int i = 0; i <= records + records / 2 + 1; ++i) builtin_track_play_loop(p, t, 0, 0, 0, p);
  return 0;
}
