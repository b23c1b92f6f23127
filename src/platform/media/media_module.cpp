#include "platform/media/media_module.h"

#include "platform/media/media_file.h"

#include "platform/modules/engine_module.h"

namespace vexor::media {

namespace {

#ifndef VEXOR_MEDIA_MODULE
#define VEXOR_MEDIA_MODULE ""
#endif

struct Loaded {
  const MediaModuleCalls* calls = nullptr;
  std::string error;
};

Loaded load() {
  Loaded loaded;
  using Entry = const MediaModuleCalls* (*)();
  auto entry = reinterpret_cast<Entry>(platform::engine_module_entry("libvexor_media.so", VEXOR_MEDIA_MODULE,
                                                                      "vexor_media_module_calls", &loaded.error));
  if (!entry) return loaded;
  const MediaModuleCalls* calls = entry();
  if (!calls || calls->version != kMediaModuleVersion) {
    loaded.error = "libvexor_media.so is not this engine's media module";
    return loaded;
  }
  loaded.calls = calls;
  return loaded;
}

}  // namespace

// Loaded once and kept to the end of the process: its decoders may be in
// use until then.
const MediaModuleCalls* media_module(std::string* error) {
  static const Loaded loaded = load();
  if (!loaded.calls && error) *error = loaded.error;
  return loaded.calls;
}

std::optional<fs::OpenFile> open_media_file(const std::string& path, std::string* error) {
  std::optional<fs::OpenFile> file = fs::open_file(path, kMaxMediaBytes);
  if (!file) *error = "cannot read " + path;
  return file;
}

std::optional<Pcm> decode_audio(const std::string& path, int rate, std::string* error) {
  const MediaModuleCalls* calls = media_module(error);
  if (!calls) return std::nullopt;
  const std::optional<fs::OpenFile> file = open_media_file(path, error);
  if (!file) return std::nullopt;
  return calls->decode_audio(source_of(*file, path), rate, error);
}

}  // namespace vexor::media
