/*
 * Implements the scrambled package form declared in the header. scramble_word and restore_word
 * undo each other. transform_words applies one of them to every whole word of a buffer.
 * copy_transformed reads a file whole, transforms it unless plain_copy_applies, and writes it
 * atomically: durably for scrambled_copy, as scratch for restoring_copy. scrambled_read_path uses
 * restoring_copy to give a reader a restored temporary file inside a package.
 */
#include "world/scramble.h"

#include "platform/fs/byte_order.h"
#include "platform/fs/fs.h"

#include <bit>
#include <cstdio>
#include <string>
#include <vector>

namespace vexor {

namespace {

template <uint32_t (*Op)(uint32_t)>
void transform_words(std::span<uint8_t> bytes) {
  // Clearing the low two bits rounds down to a multiple of 4, so a 6-byte buffer transforms bytes
  // 0..3 and leaves bytes 4..5 as they are.
  const size_t whole = bytes.size() & ~size_t{3};
  for (size_t i = 0; i < whole; i += 4) store_le32(&bytes[i], Op(load_le32(&bytes[i])));
}

// A package is built once and kept; the restored copies a reader opens are
// made again at every load.
bool copy_transformed(std::string_view source, std::string_view destination, bool no_scramble,
                      void (*transform)(std::span<uint8_t>), fs::Sync sync) {
  auto bytes = fs::read_bytes(source, kScrambledFileMaxBytes);
  if (!bytes) return false;
  if (!plain_copy_applies(source, no_scramble)) transform(*bytes);
  return fs::write_atomic(destination, bytes->data(), bytes->size(), sync);
}

}  // namespace

uint32_t scramble_word(uint32_t word) { return std::rotl(word ^ kScrambleKey, 13); }

// Rotating left by 19 undoes a left rotation by 13 (13 + 19 = 32), and the XOR with the same key
// then cancels the first one.
uint32_t restore_word(uint32_t word) { return std::rotl(word, 19) ^ kScrambleKey; }

void scramble_bytes(std::span<uint8_t> bytes) { transform_words<scramble_word>(bytes); }

void restore_bytes(std::span<uint8_t> bytes) { transform_words<restore_word>(bytes); }

bool plain_copy_applies(std::string_view source, bool no_scramble) {
  return no_scramble && !source.ends_with(".prj");
}

bool scrambled_copy(std::string_view source, std::string_view destination, bool no_scramble) {
  return copy_transformed(source, destination, no_scramble, scramble_bytes, fs::Sync::kDurable);
}

bool restoring_copy(std::string_view source, std::string_view destination, bool no_scramble) {
  return copy_transformed(source, destination, no_scramble, restore_bytes, fs::Sync::kScratch);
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
