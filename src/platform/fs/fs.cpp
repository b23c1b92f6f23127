#include "platform/fs/fs.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

namespace vexor::fs {

std::string slashes_forward(std::string_view path) {
  std::string out(path);
  for (char& c : out)
    if (c == '\\') c = '/';
  return out;
}

namespace {

bool path_exists(const std::string& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0;
}

// The entry of `folder` whose name equals `name` ignoring case, if any.
std::optional<std::string> find_entry_ignoring_case(const std::string& folder, const std::string& name) {
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return std::nullopt;
  std::optional<std::string> found;
  while (dirent* entry = ::readdir(dir)) {
    if (::strcasecmp(entry->d_name, name.c_str()) == 0) {
      found = entry->d_name;
      break;
    }
  }
  ::closedir(dir);
  return found;
}

}  // namespace

std::string resolve(std::string_view path) {
  std::string p = slashes_forward(path);
  if (p.empty() || path_exists(p)) return p;
  // Walk the components, keeping the exact spelling where it exists.
  std::string built;
  size_t pos = 0;
  if (p[0] == '/') {
    built = "/";
    pos = 1;
  }
  while (pos <= p.size()) {
    const size_t start = pos;
    size_t slash = p.find('/', pos);
    std::string part = p.substr(pos, slash == std::string::npos ? std::string::npos : slash - pos);
    pos = slash == std::string::npos ? p.size() + 1 : slash + 1;
    if (part.empty() || part == "." || part == "..") {
      if (!part.empty()) built += part;
      if (slash != std::string::npos) built += '/';
      continue;
    }
    std::string candidate = built + part;
    if (!path_exists(candidate)) {
      std::string folder = built.empty() ? "." : built;
      if (auto match = find_entry_ignoring_case(folder, part)) {
        candidate = built + *match;
      } else {
        // Nothing matches: the rest as written, below the folders found, so
        // a new file lands in the existing folder whatever its letter case.
        return built + p.substr(start);
      }
    }
    built = candidate;
    if (slash != std::string::npos) built += '/';
  }
  return built;
}

bool exists(std::string_view path) { return path_exists(resolve(path)); }

bool is_directory(std::string_view path) {
  struct stat st;
  return ::stat(resolve(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::optional<std::vector<uint8_t>> read_bytes(std::string_view path) {
  std::FILE* f = std::fopen(resolve(path).c_str(), "rb");
  if (!f) return std::nullopt;
  std::vector<uint8_t> data;
  uint8_t buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) data.insert(data.end(), buf, buf + n);
  bool ok = !std::ferror(f);
  std::fclose(f);
  if (!ok) return std::nullopt;
  return data;
}

std::optional<std::string> read_text(std::string_view path) {
  auto bytes = read_bytes(path);
  if (!bytes) return std::nullopt;
  return std::string(bytes->begin(), bytes->end());
}

size_t read_prefix(std::string_view path, void* out, size_t size) {
  std::FILE* f = std::fopen(resolve(path).c_str(), "rb");
  if (!f) return 0;
  size_t n = std::fread(out, 1, size, f);
  std::fclose(f);
  return n;
}

bool write_atomic(std::string_view path, const void* data, size_t size) {
  std::string target = resolve(path);
  std::string temp = target + ".tmp-" + std::to_string(::getpid());
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const char* p = static_cast<const char*>(data);
  size_t left = size;
  bool ok = true;
  while (left > 0) {
    ssize_t w = ::write(fd, p, left);
    if (w <= 0) {
      ok = false;
      break;
    }
    p += w;
    left -= static_cast<size_t>(w);
  }
  if (::close(fd) != 0) ok = false;
  if (ok && ::rename(temp.c_str(), target.c_str()) != 0) ok = false;
  if (!ok) ::unlink(temp.c_str());
  return ok;
}

bool remove_file(std::string_view path) { return ::unlink(resolve(path).c_str()) == 0; }

bool make_directories(std::string_view path) {
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(resolve(path)), ec);
  return !ec;
}

bool copy_tree(std::string_view from, std::string_view to) {
  namespace stdfs = std::filesystem;
  std::error_code ec;
  stdfs::path src(slashes_forward(from)), dst(slashes_forward(to));
  stdfs::create_directories(dst, ec);
  if (ec) return false;
  for (auto it = stdfs::recursive_directory_iterator(src, ec); !ec && it != stdfs::recursive_directory_iterator();
       it.increment(ec)) {
    stdfs::path target = dst / stdfs::relative(it->path(), src);
    if (it->is_directory()) {
      stdfs::create_directories(target, ec);
    } else {
      stdfs::copy_file(it->path(), target, stdfs::copy_options::overwrite_existing, ec);
    }
    if (ec) return false;
  }
  return !ec;
}

std::string current_folder() {
  std::error_code ec;
  std::string cwd = slashes_forward(std::filesystem::current_path(ec).string());
  if (cwd.empty() || cwd.back() != '/') cwd += '/';
  return cwd;
}

std::vector<std::string> split_crlf_lines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    if (end == std::string_view::npos) {
      lines.emplace_back(text.substr(start));
      break;
    }
    lines.emplace_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

}  // namespace vexor::fs
