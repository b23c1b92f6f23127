// File paths and files. Paths written with `\` are read with `/`; a path that
// does not exist as written is resolved without regard to letter case, one
// component at a time, so projects made on case-insensitive systems load.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vexor::fs {

// `\` turned into `/`.
std::string slashes_forward(std::string_view path);

// The existing path that `path` names, matching letter case loosely where
// the exact spelling does not exist; the forward-slashed path when nothing
// matches (so a new file can be created there).
std::string resolve(std::string_view path);

bool exists(std::string_view path);
bool is_directory(std::string_view path);

// Reading takes regular files only: a device or a pipe named where a file
// is expected would otherwise be read without end or block the engine for
// good. Each reader passes the limit of its kind of file; a larger file is
// not read. A refused file is reported through the refusal handler (below);
// a missing one is not.
inline constexpr size_t kDefaultReadLimit = size_t{64} << 20;

// Whole file, or nothing when it is missing, refused or cannot be read.
std::optional<std::vector<uint8_t>> read_bytes(std::string_view path, size_t max_bytes = kDefaultReadLimit);
std::optional<std::string> read_text(std::string_view path, size_t max_bytes = kDefaultReadLimit);

// Up to `size` bytes from the start of a regular file into `out`; the count
// read (0 when the file is missing or not a regular file). Reports nothing.
size_t read_prefix(std::string_view path, void* out, size_t size);

// A regular file held open for reading, for readers that take a file piece
// by piece instead of whole (media files stream through their decoders).
// Opened, checked and size-limited like every whole read; closed with the
// object.
class OpenFile {
 public:
  OpenFile(int descriptor, uint64_t size) : fd_(descriptor), size_(size) {}
  OpenFile(OpenFile&& other) noexcept : fd_(other.fd_), size_(other.size_) { other.fd_ = -1; }
  OpenFile& operator=(OpenFile&& other) noexcept;
  ~OpenFile();
  int descriptor() const { return fd_; }
  // The size when opened; a reader reads no further, however the file grows.
  uint64_t size() const { return size_; }

 private:
  int fd_;
  uint64_t size_;
};

// The regular file `path` names when it holds at most `max_bytes`; nothing
// when it is missing or refused (refusals reported as for read_bytes).
std::optional<OpenFile> open_file(std::string_view path, size_t max_bytes);

// True when `path` names a regular file (following links).
bool is_regular_file(std::string_view path);
// True when the file opens for reading; a pipe is not waited on.
bool opens_for_reading(std::string_view path);

// Receives the text of every refusal; the engine shows it in its message
// box. Without a handler refusals are silent.
using RefusalHandler = void (*)(std::string_view text);
void set_refusal_handler(RefusalHandler handler);
std::string not_regular_text(std::string_view path);
std::string too_large_text(std::string_view path, size_t max_bytes);

// How far a write reaches the disk before write_atomic returns: the engine's
// working copies are rebuilt at every load and need no flush.
enum class Sync { kDurable, kScratch };

// Writes through a fresh temporary in the target's folder, created
// exclusively (a link planted there is never followed), and renames it over
// the target, so a failure never leaves a half-written file where a good one
// was; a link at the target is replaced, not followed. A durable write
// flushes the file before the rename and the folder after it. Temporaries
// that an interrupted save of the same target left behind are removed.
bool write_atomic(std::string_view path, const void* data, size_t size, Sync sync = Sync::kDurable);
inline bool write_atomic(std::string_view path, std::string_view text, Sync sync = Sync::kDurable) {
  return write_atomic(path, text.data(), text.size(), sync);
}
// True when `path` is a regular file (not a link) holding exactly these
// bytes, so a rewrite may be skipped. Reports nothing.
bool holds_bytes(std::string_view path, const void* data, size_t size);
// The name prefix of the temporaries of saves to a file named `name`.
std::string temporary_prefix(std::string_view name);

bool remove_file(std::string_view path);
bool make_directories(std::string_view path);
// Copies every file below `from` into `to`, creating folders; false on the
// first failure, with the path and the system's reason in `why` when given.
bool copy_tree(std::string_view from, std::string_view to, std::string* why = nullptr);

// The process's current folder with `/` separators and a trailing `/`.
std::string current_folder();

// Splits text into lines ended by CR LF; a lone LF stays inside its line. A
// final line without CR LF is kept.
std::vector<std::string> split_crlf_lines(std::string_view text);

}  // namespace vexor::fs
