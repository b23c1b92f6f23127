/*
 * Reads and edits initialisation files line by line and encodes settings as checksummed
 * hexadecimal. ProfileText keeps every line as written. get scans for the first matching section
 * and key; set rewrites a key in place or inserts it; text joins the lines again. encode_struct
 * and decode_struct write and check the hexadecimal form, and the int32 helpers wrap them for
 * 4-byte little-endian values.
 */
#include "platform/profile/profile.h"

#include "platform/fs/byte_order.h"

namespace vexor::profile {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// Accepts either letter case; -1 marks any character that is not a hexadecimal digit.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Only spaces and tabs count as blanks; an all-blank line gives an empty view.
std::string_view trim(std::string_view s) {
  size_t first = s.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  size_t last = s.find_last_not_of(" \t");
  return s.substr(first, last - first + 1);
}

// Only ASCII letters are folded, so "Video" matches "VIDEO", but every other byte must be equal.
bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// The name of a `[Section]` line; nothing for any other line.
std::optional<std::string_view> section_of(std::string_view line) {
  std::string_view t = trim(line);
  if (t.empty() || t[0] != '[') return std::nullopt;
  t.remove_prefix(1);
  size_t close = t.find(']');
  // A line without ']' still names a section: the rest of the line, trimmed.
  return trim(close == std::string_view::npos ? t : t.substr(0, close));
}

// The key of a `Key=Value` line; nothing for comments and lines without `=`.
std::optional<std::string_view> key_of(std::string_view line) {
  std::string_view t = trim(line);
  // A line starting with ';' is a comment and one starting with '[' is a section, so neither has a
  // key.
  if (t.empty() || t[0] == ';' || t[0] == '[') return std::nullopt;
  size_t eq = t.find('=');
  if (eq == std::string_view::npos) return std::nullopt;
  return trim(t.substr(0, eq));
}

}  // namespace

std::string encode_struct(std::span<const uint8_t> bytes) {
  std::string out;
  out.reserve((bytes.size() + 1) * 2);
  uint8_t sum = 0;
  auto put = [&](uint8_t b) {
    out += kHexDigits[b >> 4];
    out += kHexDigits[b & 15];
  };
  for (uint8_t b : bytes) {
    put(b);
    // The sum wraps modulo 256; for example, bytes 0xFF and 0x02 give the checksum 0x01.
    sum = static_cast<uint8_t>(sum + b);
  }
  put(sum);
  return out;
}

std::optional<std::vector<uint8_t>> decode_struct(std::string_view text, size_t size) {
  // For example, size 4 needs exactly 10 characters.
  if (text.size() != (size + 1) * 2) return std::nullopt;
  std::vector<uint8_t> bytes(size + 1);
  for (size_t i = 0; i < bytes.size(); ++i) {
    int hi = hex_value(text[2 * i]), lo = hex_value(text[2 * i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    bytes[i] = static_cast<uint8_t>(hi << 4 | lo);
  }
  uint8_t sum = 0;
  for (size_t i = 0; i < size; ++i) sum = static_cast<uint8_t>(sum + bytes[i]);
  if (sum != bytes[size]) return std::nullopt;
  // Removes the checksum byte, leaving exactly `size` data bytes.
  bytes.pop_back();
  return bytes;
}

std::string encode_int32(int32_t value) {
  uint8_t bytes[4];
  // store_le32 puts the low byte first, so 1 becomes 01 00 00 00 with checksum 01.
  store_le32(bytes, static_cast<uint32_t>(value));
  return encode_struct(bytes);
}

std::optional<int32_t> decode_int32(std::string_view text) {
  auto bytes = decode_struct(text, 4);
  if (!bytes) return std::nullopt;
  return load_le_int32(bytes->data());
}

ProfileText::ProfileText(std::string_view text) {
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // Removes one CR, so CR LF and LF alone give the same lines.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines_.emplace_back(line);
    // Text ending in a newline adds no empty last line, because the loop stops once the text is
    // empty.
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
}

std::optional<std::string> ProfileText::get(std::string_view section, std::string_view key) const {
  bool inside = false;
  for (const std::string& line : lines_) {
    if (auto name = section_of(line)) {
      if (inside) return std::nullopt;  // only the first section of that name counts
      inside = same_name(*name, section);
      continue;
    }
    auto k = key_of(line);
    // The value is everything after the line's first '=', trimmed, so later '=' signs stay in the
    // value.
    if (inside && k && same_name(*k, key)) return std::string(trim(std::string_view(line).substr(line.find('=') + 1)));
  }
  return std::nullopt;
}

void ProfileText::set(std::string_view section, std::string_view key, std::string_view value) {
  // header stays at lines_.size() when no section of that name exists.
  size_t header = lines_.size();
  for (size_t i = 0; i < lines_.size(); ++i) {
    auto name = section_of(lines_[i]);
    if (name && same_name(*name, section)) {
      header = i;
      break;
    }
  }
  if (header == lines_.size()) {
    lines_.push_back("[" + std::string(section) + "]");
    lines_.push_back(std::string(key) + "=" + std::string(value));
    return;
  }
  // Blank lines that close the section stay after the new key.
  size_t insert_at = header + 1;  // after the section's last non-blank line
  // Searches only the first section of that name, as get does.
  for (size_t i = header + 1; i < lines_.size() && !section_of(lines_[i]); ++i) {
    auto k = key_of(lines_[i]);
    if (k && same_name(*k, key)) {
      // Writes the trimmed key as it was spelled; blanks before it and around '=' are lost.
      lines_[i] = std::string(*k) + "=" + std::string(value);
      return;
    }
    if (!trim(lines_[i]).empty()) insert_at = i + 1;
  }
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(insert_at), std::string(key) + "=" + std::string(value));
}

std::string ProfileText::text() const {
  std::string out;
  // A file read with LF endings comes back with CR LF.
  for (const std::string& line : lines_) out += line + "\r\n";
  return out;
}

std::optional<int32_t> ProfileText::get_int32(std::string_view section, std::string_view key) const {
  auto value = get(section, key);
  // A value with a wrong length, digit or checksum gives nothing, the same as a missing key.
  return value ? decode_int32(*value) : std::nullopt;
}

void ProfileText::set_int32(std::string_view section, std::string_view key, int32_t value) {
  set(section, key, encode_int32(value));
}

}  // namespace vexor::profile
