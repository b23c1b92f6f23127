// Engine modules: parts of the platform layer built as shared objects of
// their own and loaded on first use, so that a run that never opens a
// window or plays a video does not pay for loading the libraries behind
// them.
#pragma once

#include <string>

namespace vexor::platform {

// Opens the module `file_name` (for example "libvexor_media.so") and looks
// up its entry symbol: beside the executable first (the build tree and an
// installed engine keep modules there), then at `built_path`, where the build
// put it (for the test and bench programs). Null with a message in `why`.
// A module stays loaded to the end of the process.
void* engine_module_entry(const std::string& file_name, const std::string& built_path, const char* entry,
                          std::string* why);

}  // namespace vexor::platform
