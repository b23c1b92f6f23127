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

bool matches(const std::string& name, std::string_view mask) {
  const std::string m = lower(std::string(mask));
  const std::string n = lower(name);
  if (m == "*.*" || m == "*") return true;
  if (m.size() > 1 && m[0] == '*') return ends_with(n, m.substr(1)) || (ends_with(m, ".bmp") && ends_with(n, ".ppm"));
  return n == m;
}

}  // namespace

std::optional<std::vector<std::string>> list_folder(std::string_view folder, std::string_view mask) {
  namespace sfs = std::filesystem;
  std::error_code ec;
  const std::string path = fs::resolve(folder);
  sfs::directory_iterator it(path.empty() ? "." : path, ec);
  if (ec) return std::nullopt;
  std::vector<std::string> folders, files;
  for (; it != sfs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    const std::string name = it->path().filename().string();
    if (name == "." || name == "..") continue;
    std::error_code e2;
    if (it->is_directory(e2)) {
      folders.push_back(std::string(kDirPrefix) + name + "|0");
    } else if (matches(name, mask)) {
      const auto size = it->file_size(e2);
      files.push_back(name + "|" + std::to_string(e2 ? 0 : size));
    }
  }
  std::vector<std::string> out = std::move(folders);
  out.insert(out.end(), files.begin(), files.end());
  if (out.size() > kListCapacity) out.resize(kListCapacity);
  for (std::string& e : out) e = lower(e);
  std::sort(out.begin(), out.end());
  return out;
}

std::string entry_name(std::string_view entry) {
  std::string_view e = entry.substr(0, entry.rfind('|'));
  if (e.substr(0, kDirPrefix.size()) == kDirPrefix) e.remove_prefix(kDirPrefix.size());
  return std::string(e);
}

long long entry_size(std::string_view entry) {
  const size_t bar = entry.rfind('|');
  if (bar == std::string_view::npos) return 0;
  long long v = 0;
  for (char c : entry.substr(bar + 1))
    if (c >= '0' && c <= '9') v = v * 10 + (c - '0');
  return v;
}

bool entry_is_folder(std::string_view entry) { return entry.substr(0, kDirPrefix.size()) == kDirPrefix; }

}  // namespace vexor::ui
