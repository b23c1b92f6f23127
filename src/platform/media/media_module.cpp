/*
 * Loads the media module lazily through the engine's module loader, refuses a table of another
 * version, and keeps the outcome, error text included, for the life of the process. It also opens
 * media files under the size limit, before their descriptors are handed to the module.
 */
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
  // The function-local static loads the module once, even with concurrent callers; a failed load
  // is not retried, and every later call gets the same message.
  static const Loaded loaded = load();
  if (!loaded.calls && error) *error = loaded.error;
  return loaded.calls;
}

std::optional<fs::OpenFile> open_media_file(const std::string& path, std::string* error) {
  std::optional<fs::OpenFile> file = fs::open_file(path, kMaxMediaBytes);
  if (!file) *error = "cannot read " + path;
  return file;
}

}  // namespace vexor::media
