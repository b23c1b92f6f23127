/*
 * Reads one folder into a sorted, capped list of entries for the file browsers. Folders are always
 * listed whatever the mask; files only when matches accepts their name. Each entry becomes a
 * DirEntry whose lower-cased text drives sorting and whose name keeps the real spelling. printable
 * and shown_name turn entries back into row text.
 */
#include "ui/dir_listing.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "platform/fs/fs.h"

namespace vexor::ui {

namespace {

std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

bool ends_with(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// A picture mask lists every image a texture may be read from.
bool is_other_picture(std::string_view name) {
  for (std::string_view tail : {".ppm", ".png", ".jpg", ".jpeg"})
    if (ends_with(name, tail)) return true;
  return false;
}

bool matches(const std::string& name, std::string_view mask) {
  const std::string m = lower(std::string(mask));
  const std::string n = lower(name);
  // Matching is case-insensitive, so "*.BMP" behaves like "*.bmp".
  if (m == "*.*" || m == "*") return true;
  // A mask "*TAIL" accepts names ending in TAIL, and a mask ending in .bmp also takes .ppm, .png,
  // .jpg and .jpeg files, so "*.bmp" lists photo.JPG. Any other mask must equal the whole name.
  if (m.size() > 1 && m[0] == '*') return ends_with(n, m.substr(1)) || (ends_with(m, ".bmp") && is_other_picture(n));
  return n == m;
}

DirEntry make_entry(std::string name, bool folder, long long size) {
  DirEntry e;
  e.text = lower((folder ? std::string(kDirPrefix) : std::string()) + name + "|" + std::to_string(size));
  e.name = std::move(name);
  e.folder = folder;
  e.size = size;
  return e;
}

// By the lower-cased text; names that differ only in case keep a fixed order.
bool before(const DirEntry& a, const DirEntry& b) {
  if (a.text != b.text) return a.text < b.text;
  // When the lower-cased text ties (the same name up to case and the same size), the raw names
  // decide, so "A.txt" sorts before "a.txt".
  return a.name < b.name;
}

}  // namespace

std::optional<DirListing> list_folder(std::string_view folder, std::string_view mask) {
  namespace sfs = std::filesystem;
  std::error_code ec;
  const std::string path = fs::resolve(folder);
  sfs::directory_iterator it(path.empty() ? "." : path, ec);
  // An unreadable folder gives no listing at all, while an error partway through ends the scan and
  // keeps what was already read.
  if (ec) return std::nullopt;
  DirListing out;
  for (; it != sfs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    std::string name = it->path().filename().string();
    if (name == "." || name == "..") continue;
    std::error_code e2;
    // If is_directory fails, the entry is treated as a file and tested against the mask; a failed
    // file_size records size 0.
    if (it->is_directory(e2)) {
      out.entries.push_back(make_entry(std::move(name), true, 0));
    } else if (matches(name, mask)) {
      const auto size = it->file_size(e2);
      out.entries.push_back(make_entry(std::move(name), false, e2 ? 0 : static_cast<long long>(size)));
    }
  }
  std::vector<DirEntry>& e = out.entries;
  if (e.size() > kListCapacity) {
    // partial_sort keeps exactly the first 4096 entries of the full sorted order.
    std::partial_sort(e.begin(), e.begin() + kListCapacity, e.end(), before);
    e.resize(kListCapacity);
    out.truncated = true;
  } else {
    std::sort(e.begin(), e.end(), before);
  }
  return out;
}

std::string printable(std::string_view name) {
  std::string shown(name);
  for (char& c : shown)
    if (static_cast<unsigned char>(c) < 32 || c == 127) c = kReplacementChar;
  return shown;
}

std::string shown_name(const DirEntry& entry) {
  std::string_view text = entry.text;
  // Cutting at the last '|' keeps a name that itself contains '|' whole: "(dir) photos|0" gives
  // "photos".
  text = text.substr(0, text.rfind('|'));
  if (entry.folder) text.remove_prefix(kDirPrefix.size());
  return printable(text);
}

}  // namespace vexor::ui
