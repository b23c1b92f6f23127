// The media module's exported table of calls.
#include "platform/media/media_module.h"
#include "platform/media/module_decoders.h"
#include "platform/media/video_decoder.h"

namespace vexor::media {
namespace {

// Handles are pointers released from unique_ptrs of these types, so each cast and delete below
// must be given a handle of its own kind.
TrackDecoder* as_track(void* p) { return static_cast<TrackDecoder*>(p); }
VideoDecoder* as_video(void* p) { return static_cast<VideoDecoder*>(p); }
const VideoDecoder* as_video(const void* p) { return static_cast<const VideoDecoder*>(p); }

// The fields are filled by position, so the lambdas must follow the order of MediaModuleCalls; any
// change in its shape also needs kMediaModuleVersion raised, since the loader checks only that
// number.
const MediaModuleCalls kCalls = {
    kMediaModuleVersion,
    [](const MediaSource& source, int rate, std::string* error) -> void* {
      // The caller owns the handle until it passes it to track_close; a failed open gives null.
      return open_audio_track(source, rate, error).release();
    },
    [](const std::vector<uint8_t>& song, const std::string& name, const std::string& sound_font, int rate,
       std::string* error) -> void* { return open_midi_track(song, name, sound_font, rate, error).release(); },
    [](void* track, size_t max_frames, std::vector<int16_t>* out, std::string* error) {
      return as_track(track)->read(max_frames, out, error);
    },
    [](void* track) { delete as_track(track); },
    [](const MediaSource& source, std::string* error) -> void* {
      return VideoDecoder::open(source, error).release();
    },
    [](void* video) { delete as_video(video); },
    [](const void* video) { return as_video(video)->duration_seconds(); },
    [](void* video, double seconds) { return as_video(video)->advance_to(seconds); },
    [](const void* video) { return as_video(video)->has_picture(); },
    [](void* video, int width, int height, std::vector<uint32_t>* out) {
      return as_video(video)->picture(width, height, out);
    },
    [](void* video) { return as_video(video)->rewind(); },
};

}  // namespace
}  // namespace vexor::media

// C linkage and default visibility let the loader find the table by this plain name; the table is
// static, so the pointer stays valid for as long as the module is loaded.
extern "C" __attribute__((visibility("default"))) const vexor::media::MediaModuleCalls* vexor_media_module_calls() {
  return &vexor::media::kCalls;
}
