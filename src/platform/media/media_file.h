// Video and music files as the engine opens them for the media module: a
// regular file within the size limit of its kind, read only through the
// descriptor handed to the decoders.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "platform/fs/fs.h"
#include "platform/media/media_module.h"

namespace vexor::media {

// The largest video or music file played. Decoders stream it, but a
// container's index is held whole, so the limit bounds that too.
inline constexpr size_t kMaxMediaBytes = size_t{512} << 20;

// The file `path` names, or nothing with a message in `error` (a file that
// is not a regular one, or too large, is reported as every refused read is).
std::optional<fs::OpenFile> open_media_file(const std::string& path, std::string* error);

// What the module is given to read `file`.
inline MediaSource source_of(const fs::OpenFile& file, const std::string& path) {
  return {file.descriptor(), file.size(), path};
}

}  // namespace vexor::media
