#include "world/scramble.h"

#include "platform/fs/byte_order.h"

#include <fcntl.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

namespace vexor {

namespace {

template <uint32_t (*Op)(uint32_t)>
void transform_words(std::span<uint8_t> bytes) {
  const size_t whole = bytes.size() & ~size_t{3};
  for (size_t i = 0; i < whole; i += 4) store_le32(&bytes[i], Op(load_le32(&bytes[i])));
}

bool read_whole(std::string_view path, std::vector<uint8_t>& out) {
  std::FILE* f = std::fopen(std::string(path).c_str(), "rb");
  if (!f) return false;
  out.clear();
  uint8_t chunk[65536];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) out.insert(out.end(), chunk, chunk + n);
  const bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

bool write_all(int fd, const std::vector<uint8_t>& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) return false;
    done += size_t(n);
  }
  return true;
}

// Writes beside the destination and renames over it: the source of an
// in-place copy survives any failure, and readers never see half a file.
bool replace_file(std::string_view destination, const std::vector<uint8_t>& bytes) {
  const std::string dest(destination);
  for (int attempt = 0; attempt < 16; ++attempt) {
    const std::string temp =
        dest + ".~" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return false;
    }
    const bool written = write_all(fd, bytes);
    const bool closed = ::close(fd) == 0;
    if (written && closed && std::rename(temp.c_str(), dest.c_str()) == 0) return true;
    std::remove(temp.c_str());
    return false;
  }
  return false;
}

bool copy_transformed(std::string_view source, std::string_view destination, bool no_scramble,
                      void (*transform)(std::span<uint8_t>)) {
  std::vector<uint8_t> bytes;
  if (!read_whole(source, bytes)) return false;
  if (!plain_copy_applies(source, no_scramble)) transform(bytes);
  return replace_file(destination, bytes);
}

}  // namespace

uint32_t scramble_word(uint32_t word) { return std::rotl(word ^ kScrambleKey, 13); }

uint32_t restore_word(uint32_t word) { return std::rotl(word, 19) ^ kScrambleKey; }

void scramble_bytes(std::span<uint8_t> bytes) { transform_words<scramble_word>(bytes); }

void restore_bytes(std::span<uint8_t> bytes) { transform_words<restore_word>(bytes); }

bool plain_copy_applies(std::string_view source, bool no_scramble) {
  return no_scramble && !source.ends_with(".prj");
}

bool scrambled_copy(std::string_view source, std::string_view destination, bool no_scramble) {
  return copy_transformed(source, destination, no_scramble, scramble_bytes);
}

bool restoring_copy(std::string_view source, std::string_view destination, bool no_scramble) {
  return copy_transformed(source, destination, no_scramble, restore_bytes);
}

std::string scrambled_read_path(std::string_view source, std::string_view temp_path,
                                bool standalone, bool no_scramble) {
  if (!standalone) return std::string(source);
  const std::string temp(temp_path);
  std::remove(temp.c_str());
  restoring_copy(source, temp, no_scramble);
  return temp;
}

}  // namespace vexor
