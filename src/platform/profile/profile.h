// Initialisation files as the front-end's settings dialog and the engine
// share them: `[Section]` lines and `Key=Value` lines, names matched without
// regard to letter case, every other line (comments, blank lines, keys of
// other programs) kept as written.
//
// Settings are stored as structure values: each data byte as two hexadecimal
// digits (uppercase when written), then one more byte, the checksum, which
// is the low byte of the sum of the data bytes. A 4-byte integer is stored
// little-endian: 1 is "0100000001".
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vexor::profile {

std::string encode_struct(std::span<const uint8_t> bytes);

// The data bytes of a structure value that must hold exactly `size` bytes;
// nothing when the length, a digit or the checksum is wrong.
std::optional<std::vector<uint8_t>> decode_struct(std::string_view text, size_t size);

std::string encode_int32(int32_t value);
std::optional<int32_t> decode_int32(std::string_view text);

// The lines of one initialisation file.
class ProfileText {
 public:
  // Lines may end in CR LF or LF alone.
  explicit ProfileText(std::string_view text = {});

  // The value of the first `key` of the first `section`, blanks around it
  // removed; nothing when either is missing.
  std::optional<std::string> get(std::string_view section, std::string_view key) const;

  // Replaces the value of an existing key, or adds the key at the end of its
  // section, or the section with the key at the end of the file.
  void set(std::string_view section, std::string_view key, std::string_view value);

  // The whole file, every line ended by CR LF.
  std::string text() const;

  std::optional<int32_t> get_int32(std::string_view section, std::string_view key) const;
  void set_int32(std::string_view section, std::string_view key, int32_t value);

 private:
  std::vector<std::string> lines_;
};

}  // namespace vexor::profile
