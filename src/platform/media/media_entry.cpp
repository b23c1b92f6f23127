// The media module's exported table of calls.
#include "platform/media/media_module.h"
#include "platform/media/module_decoders.h"
#include "platform/media/video_decoder.h"

namespace vexor::media {
namespace {

VideoDecoder* as_video(void* p) { return static_cast<VideoDecoder*>(p); }
const VideoDecoder* as_video(const void* p) { return static_cast<const VideoDecoder*>(p); }

const MediaModuleCalls kCalls = {
    kMediaModuleVersion,
    decode_audio_file,
    synthesize_midi,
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

extern "C" __attribute__((visibility("default"))) const vexor::media::MediaModuleCalls* vexor_media_module_calls() {
  return &vexor::media::kCalls;
}
