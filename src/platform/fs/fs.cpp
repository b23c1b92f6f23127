#include "platform/fs/fs.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <strings.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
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

namespace {

RefusalHandler g_refusal_handler = nullptr;

void refuse(const std::string& text) {
  if (g_refusal_handler) g_refusal_handler(text);
}

// An open descriptor of the regular file `path` names, with its status in
// `st`, or -1. Opening does not wait for a writer when the name is a pipe.
// `*not_regular` tells a refusal from a missing file or a folder.
int open_regular(const std::string& path, struct stat* st, bool* not_regular) {
  *not_regular = false;
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return -1;
  const bool status = ::fstat(fd, st) == 0;
  if (!status || !S_ISREG(st->st_mode)) {
    *not_regular = status && !S_ISDIR(st->st_mode);
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

void set_refusal_handler(RefusalHandler handler) { g_refusal_handler = handler; }

std::string not_regular_text(std::string_view path) {
  return "'" + std::string(path) + "' is not a regular file and was not read!";
}

std::string too_large_text(std::string_view path, size_t max_bytes) {
  return "'" + std::string(path) + "' is too large and was not read!|Files of this kind hold at most " +
         std::to_string(max_bytes) + " bytes";
}

OpenFile& OpenFile::operator=(OpenFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    size_ = other.size_;
    other.fd_ = -1;
  }
  return *this;
}

OpenFile::~OpenFile() {
  if (fd_ >= 0) ::close(fd_);
}

std::optional<OpenFile> open_file(std::string_view path, size_t max_bytes) {
  const std::string real = resolve(path);
  struct stat st;
  bool not_regular = false;
  const int fd = open_regular(real, &st, &not_regular);
  if (fd < 0) {
    if (not_regular) refuse(not_regular_text(real));
    return std::nullopt;
  }
  OpenFile file(fd, static_cast<uint64_t>(st.st_size));
  if (file.size() > max_bytes) {
    refuse(too_large_text(real, max_bytes));
    return std::nullopt;
  }
  return file;
}

std::optional<std::vector<uint8_t>> read_bytes(std::string_view path, size_t max_bytes) {
  const std::string real = resolve(path);
  const std::optional<OpenFile> file = open_file(real, max_bytes);
  if (!file) return std::nullopt;
  std::vector<uint8_t> data;
  data.reserve(static_cast<size_t>(file->size()));
  // The size is only a hint: the file may grow while it is read, and some
  // system files report none. One byte past the limit tells it is over.
  uint8_t buf[65536];
  for (;;) {
    const size_t room = max_bytes - data.size();
    const size_t want = room >= sizeof buf ? sizeof buf : room + 1;
    ssize_t n = ::read(file->descriptor(), buf, want);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    data.insert(data.end(), buf, buf + n);
    if (data.size() > max_bytes) {
      refuse(too_large_text(real, max_bytes));
      return std::nullopt;
    }
  }
  return data;
}

std::optional<std::string> read_text(std::string_view path, size_t max_bytes) {
  auto bytes = read_bytes(path, max_bytes);
  if (!bytes) return std::nullopt;
  return std::string(bytes->begin(), bytes->end());
}

size_t read_prefix(std::string_view path, void* out, size_t size) {
  struct stat st;
  bool not_regular = false;
  int fd = open_regular(resolve(path), &st, &not_regular);
  if (fd < 0) return 0;
  size_t got = 0;
  while (got < size) {
    ssize_t n = ::read(fd, static_cast<uint8_t*>(out) + got, size - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  ::close(fd);
  return got;
}

bool opens_for_reading(std::string_view path) {
  int fd = ::open(resolve(path).c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

bool is_regular_file(std::string_view path) {
  struct stat st;
  return ::stat(resolve(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

namespace {

// Temporaries are named "." + target name + ".tmp~" + process id + "-" +
// random letters; the name part is shortened so the whole stays a legal name.
constexpr size_t kTempNameKeep = 200;
constexpr int kTempAttempts = 64;

std::string random_letters() {
  uint8_t bytes[9] = {};
  if (::getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
    // No entropy yet: the exclusive create still keeps the name safe.
    static uint64_t counter = 0;
    uint64_t mix = static_cast<uint64_t>(::getpid()) * 0x9E3779B97F4A7C15ull ^ ++counter ^
                   static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    std::memcpy(bytes, &mix, sizeof mix);
  }
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string out;
  for (uint8_t b : bytes) out += kLetters[b % 36];
  return out;
}

bool write_all(int fd, const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t w = ::write(fd, p, size);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    size -= static_cast<size_t>(w);
  }
  return true;
}

// Removes the temporaries of `prefix` in the open folder whose process is
// gone (an interrupted save) or is this one (a save of this process always
// ends by renaming or removing its own, so any left is from a process that
// ran under the same id before).
void remove_stale_temporaries(int folder_fd, const std::string& prefix) {
  int scan_fd = ::dup(folder_fd);
  if (scan_fd < 0) return;
  DIR* dir = ::fdopendir(scan_fd);
  if (!dir) {
    ::close(scan_fd);
    return;
  }
  const pid_t self = ::getpid();
  std::vector<std::string> stale;
  while (dirent* entry = ::readdir(dir)) {
    std::string_view name(entry->d_name);
    if (!name.starts_with(prefix)) continue;
    std::string_view rest = name.substr(prefix.size());
    pid_t pid = 0;
    auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), pid);
    if (ec != std::errc() || end == rest.data() || end == rest.data() + rest.size() || *end != '-' || pid <= 0)
      continue;
    if (pid == self || (::kill(pid, 0) != 0 && errno == ESRCH)) stale.emplace_back(name);
  }
  ::closedir(dir);
  for (const std::string& name : stale) ::unlinkat(folder_fd, name.c_str(), 0);
}

}  // namespace

std::string temporary_prefix(std::string_view name) {
  return "." + std::string(name.substr(0, kTempNameKeep)) + ".tmp~";
}

bool write_atomic(std::string_view path, const void* data, size_t size, Sync sync) {
  const std::string target = resolve(path);
  const size_t slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  if (name.empty() || name == "." || name == "..") return false;
  int folder_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder_fd < 0) return false;

  const std::string prefix = temporary_prefix(name);
  remove_stale_temporaries(folder_fd, prefix);
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < kTempAttempts && fd < 0; ++attempt) {
    temp = prefix + std::to_string(::getpid()) + "-" + random_letters();
    fd = ::openat(folder_fd, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    ::close(folder_fd);
    return false;
  }
  // A file that is replaced keeps its permissions.
  struct stat old;
  if (::fstatat(folder_fd, name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(old.st_mode))
    ::fchmod(fd, old.st_mode & 07777);
  bool ok = write_all(fd, data, size);
  if (ok && sync == Sync::kDurable && ::fsync(fd) != 0) ok = false;
  if (::close(fd) != 0) ok = false;
  if (ok && ::renameat(folder_fd, temp.c_str(), folder_fd, name.c_str()) != 0) ok = false;
  if (!ok) ::unlinkat(folder_fd, temp.c_str(), 0);
  // The rename itself reaches the disk with the folder.
  if (ok && sync == Sync::kDurable) ::fsync(folder_fd);
  ::close(folder_fd);
  return ok;
}

bool holds_bytes(std::string_view path, const void* data, size_t size) {
  int fd = ::open(resolve(path).c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  struct stat st;
  bool same = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<uint64_t>(st.st_size) == size;
  uint8_t chunk[16384];
  for (size_t at = 0; same && at < size;) {
    ssize_t n = ::read(fd, chunk, std::min(sizeof chunk, size - at));
    if (n < 0 && errno == EINTR) continue;
    same = n > 0 && std::memcmp(chunk, static_cast<const uint8_t*>(data) + at, static_cast<size_t>(n)) == 0;
    if (same) at += static_cast<size_t>(n);
  }
  ::close(fd);
  return same;
}

bool remove_file(std::string_view path) { return ::unlink(resolve(path).c_str()) == 0; }

bool make_directories(std::string_view path) {
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(resolve(path)), ec);
  return !ec;
}

bool copy_tree(std::string_view from, std::string_view to, std::string* why) {
  namespace stdfs = std::filesystem;
  std::error_code ec;
  stdfs::path src(slashes_forward(from)), dst(slashes_forward(to));
  auto fail = [&](const stdfs::path& at) {
    if (why) *why = at.string() + ": " + ec.message();
    return false;
  };
  // create_directories does not complain about a file where the folder should be.
  if (stdfs::exists(dst, ec) && !stdfs::is_directory(dst, ec)) {
    ec = std::make_error_code(std::errc::not_a_directory);
    return fail(dst);
  }
  stdfs::create_directories(dst, ec);
  if (ec) return fail(dst);
  auto it = stdfs::recursive_directory_iterator(src, ec);
  if (ec) return fail(src);
  while (it != stdfs::recursive_directory_iterator()) {
    stdfs::path target = dst / stdfs::relative(it->path(), src);
    if (it->is_directory()) {
      stdfs::create_directories(target, ec);
    } else {
      stdfs::copy_file(it->path(), target, stdfs::copy_options::overwrite_existing, ec);
    }
    if (ec) return fail(target);
    it.increment(ec);
    if (ec) return fail(src);
  }
  return true;
}

std::string current_folder() {
  std::error_code ec;
  std::string cwd = slashes_forward(std::filesystem::current_path(ec).string());
  if (cwd.empty() || cwd.back() != '/') cwd += '/';
  return cwd;
}

std::vector<std::string> split_crlf_lines(std::string_view text) {
  std::vector<std::string> lines;
  // A project of 256 long brains has tens of thousands of lines; growing
  // the vector step by step moved every line many times over.
  lines.reserve(static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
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
