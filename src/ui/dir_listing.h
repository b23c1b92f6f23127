// The directory listing both file browsers share: sub-folders as
// "(dir) NAME|SIZE", then the files matching the mask as "NAME|SIZE",
// sorted by their lower-cased text. Each entry keeps the name as it stands
// in the folder, since two files may differ only in letter case.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vexor::ui {

inline constexpr size_t kListCapacity = 4096;
inline constexpr std::string_view kDirPrefix = "(dir) ";
// Shown after the last entry of a listing that the capacity cut short.
inline constexpr std::string_view kListTruncated = "(list truncated)";
// Stands in for a control character of a name, which would move the pen.
inline constexpr char kReplacementChar = '?';

struct DirEntry {
  std::string text;  // lower-cased "(dir) NAME|SIZE" or "NAME|SIZE": what sorting and type-ahead read
  std::string name;  // the name as it stands in the folder
  bool folder = false;
  long long size = 0;
};

struct DirListing {
  std::vector<DirEntry> entries;  // sorted by text, at most kListCapacity
  bool truncated = false;         // the folder held more than the capacity; the first ones are kept
};

// Nothing when the folder cannot be read. `mask` is "*.*" or "*.EXT"; a mask
// ending in ".bmp" takes ".ppm" files as well. The whole folder is sorted
// before the list is cut to its capacity.
std::optional<DirListing> list_folder(std::string_view folder, std::string_view mask);

// A name as one row can show it: every control character replaced.
std::string printable(std::string_view name);
// What a row shows of an entry: its lower-cased name, printable, without the
// folder mark and the size.
std::string shown_name(const DirEntry& entry);

}  // namespace vexor::ui
