// The directory listing both file browsers share: sub-folders as
// "(dir) NAME|SIZE", then the files matching the mask as "NAME|SIZE",
// lower-cased and sorted by their text.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vexor::ui {

inline constexpr size_t kListCapacity = 4096;
inline constexpr std::string_view kDirPrefix = "(dir) ";

// Nothing when the folder cannot be read. `mask` is "*.*" or "*.EXT"; a mask
// ending in ".bmp" takes ".ppm" files as well.
std::optional<std::vector<std::string>> list_folder(std::string_view folder, std::string_view mask);

// The name of an entry (without "(dir) " and the size) and its size.
std::string entry_name(std::string_view entry);
long long entry_size(std::string_view entry);
bool entry_is_folder(std::string_view entry);

}  // namespace vexor::ui
