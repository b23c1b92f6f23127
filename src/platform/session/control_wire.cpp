/*
 * Turns the session's control and discovery messages into little-endian byte vectors and back.
 * Encoders build through Writer, which only appends. Decoders read through Reader, whose failure
 * sticks, so a decoder can read every field in turn and test once at the end, where at_end also
 * rejects trailing bytes. Roster decoding adds roster_consistent on top of the byte checks, and
 * decode_relayed returns a view into its input rather than a copy.
 */
#include "platform/session/control_wire.h"

#include <algorithm>
#include <cstring>

#include "platform/fs/byte_order.h"

namespace vexor::session::wire {
namespace {

constexpr uint8_t kQueryTag[8] = {'V', 'X', 'S', 'E', 'S', 'S', '?', 1};
constexpr uint8_t kAnswerTag[8] = {'V', 'X', 'S', 'E', 'S', 'S', '!', 1};

class Writer {
 public:
  void u8(uint8_t v) { bytes_.push_back(v); }
  void u16(uint16_t v) {
    u8(static_cast<uint8_t>(v));
    u8(static_cast<uint8_t>(v >> 8));
  }
  void u32(uint32_t v) {
    size_t at = bytes_.size();
    bytes_.resize(at + 4);
    store_le32(bytes_.data() + at, v);
  }
  void raw(std::span<const uint8_t> b) { bytes_.insert(bytes_.end(), b.begin(), b.end()); }
  // Names longer than the wire carries are cut; a zero inside ends them.
  void name(const std::string& s) {
    // strlen stops at an embedded zero, so ab\0cd is sent as ab, and a 300-byte name is cut to 255
    // bytes; either way one zero byte follows.
    size_t n = std::min({s.size(), kMaxNameBytes, std::strlen(s.c_str())});
    bytes_.insert(bytes_.end(), s.begin(), s.begin() + static_cast<ptrdiff_t>(n));
    u8(0);
  }
  std::vector<uint8_t> take() { return std::move(bytes_); }

 private:
  std::vector<uint8_t> bytes_;
};

// A cursor that fails, and stays failed, instead of reading past the end.
class Reader {
 public:
  explicit Reader(std::span<const uint8_t> b) : bytes_(b) {}
  bool ok() const { return ok_; }
  // True only when every byte was used, so a valid message followed by extra bytes still fails.
  bool at_end() const { return ok_ && pos_ == bytes_.size(); }
  // After any failure, reads return 0 and move nothing, so later values are meaningless but
  // harmless until ok() or at_end() is checked.
  uint8_t u8() { return has(1) ? bytes_[pos_++] : 0; }
  uint16_t u16() {
    if (!has(2)) return 0;
    uint16_t v = load_le16(bytes_.data() + pos_);
    pos_ += 2;
    return v;
  }
  uint32_t u32() {
    if (!has(4)) return 0;
    uint32_t v = load_le32(bytes_.data() + pos_);
    pos_ += 4;
    return v;
  }
  bool tag(const uint8_t (&t)[8]) {
    // Assigns false to ok_ and returns it, so a wrong tag also fails every later read.
    if (!has(8) || std::memcmp(bytes_.data() + pos_, t, 8) != 0) return ok_ = false;
    pos_ += 8;
    return true;
  }
  // A name must end with its zero within kMaxNameBytes + 1 bytes.
  std::string name() {
    if (!ok_) return {};
    // The limit of 256 lets a 255-byte name plus its zero through; 256 bytes with no zero fail, as
    // does a name that runs to the end of the data.
    size_t limit = std::min(bytes_.size() - pos_, kMaxNameBytes + 1);
    const uint8_t* start = bytes_.data() + pos_;
    const void* zero = std::memchr(start, 0, limit);
    if (!zero) {
      ok_ = false;
      return {};
    }
    size_t n = static_cast<size_t>(static_cast<const uint8_t*>(zero) - start);
    pos_ += n + 1;
    return std::string(reinterpret_cast<const char*>(start), n);
  }

 private:
  bool has(size_t n) {
    // pos_ never exceeds the size, so the subtraction cannot wrap.
    if (ok_ && bytes_.size() - pos_ >= n) return true;
    ok_ = false;
    return false;
  }
  std::span<const uint8_t> bytes_;
  size_t pos_ = 0;
  bool ok_ = true;
};

// Ids must rise strictly from above kSystem, so repeats and disorder both fail. For example, ids
// 1, 2, 5 with host 1, you 5 and next_id 6 pass; next_id 5 fails, and so do host and you both 2.
bool roster_consistent(const Roster& r) {
  if (r.players.empty() || r.players.size() > static_cast<size_t>(kMaxPlayers)) return false;
  PlayerId last = kSystem;
  bool has_host = false, has_you = false;
  for (const RosterEntry& e : r.players) {
    if (e.id <= last) return false;  // also refuses id 0
    last = e.id;
    has_host |= e.id == r.host_id;
    has_you |= e.id == r.your_id;
  }
  return has_host && has_you && r.host_id != r.your_id && r.next_id > last;
}

}  // namespace

std::vector<uint8_t> encode_hello(const Hello& hello) {
  Writer w;
  w.u8(static_cast<uint8_t>(ControlType::kHello));
  w.u32(hello.wanted_id);
  w.name(hello.name);
  return w.take();
}

std::vector<uint8_t> encode_roster(const Roster& roster) {
  Writer w;
  w.u8(static_cast<uint8_t>(ControlType::kRoster));
  w.u32(roster.host_id);
  w.u32(roster.your_id);
  w.u32(roster.next_id);
  // The count goes out as 16 bits; decode_roster refuses any count above kMaxPlayers.
  w.u16(static_cast<uint16_t>(roster.players.size()));
  for (const RosterEntry& e : roster.players) {
    w.u32(e.id);
    uint8_t ip[4];
    // The address bytes are copied as they lie in memory, with no byte swap, so ipv4 keeps the
    // order it already has.
    std::memcpy(ip, &e.ipv4, 4);
    w.raw(ip);
    w.u16(e.port);
    w.name(e.name);
  }
  return w.take();
}

// Looks only at the first byte; the rest is left to decode_hello or decode_roster.
std::optional<ControlType> control_type(std::span<const uint8_t> bytes) {
  if (bytes.empty()) return std::nullopt;
  switch (bytes[0]) {
    case static_cast<uint8_t>(ControlType::kHello): return ControlType::kHello;
    case static_cast<uint8_t>(ControlType::kRoster): return ControlType::kRoster;
    default: return std::nullopt;
  }
}

std::optional<Hello> decode_hello(std::span<const uint8_t> bytes) {
  Reader r(bytes);
  if (r.u8() != static_cast<uint8_t>(ControlType::kHello)) return std::nullopt;
  Hello h;
  // wanted_id is taken as sent; it is not checked against any roster here.
  h.wanted_id = r.u32();
  h.name = r.name();
  if (!r.at_end()) return std::nullopt;
  return h;
}

std::optional<Roster> decode_roster(std::span<const uint8_t> bytes) {
  Reader r(bytes);
  if (r.u8() != static_cast<uint8_t>(ControlType::kRoster)) return std::nullopt;
  Roster roster;
  roster.host_id = r.u32();
  roster.your_id = r.u32();
  roster.next_id = r.u32();
  uint16_t count = r.u16();
  // Checked before reserve, so the count in the bytes cannot make reserve allocate more than
  // kMaxPlayers entries.
  if (!r.ok() || count > kMaxPlayers) return std::nullopt;
  roster.players.reserve(count);
  // The loop stops as soon as the reader fails; the at_end test below then rejects the message.
  for (uint16_t i = 0; i < count && r.ok(); ++i) {
    RosterEntry e;
    e.id = r.u32();
    uint8_t ip[4] = {r.u8(), r.u8(), r.u8(), r.u8()};
    std::memcpy(&e.ipv4, ip, 4);
    e.port = r.u16();
    e.name = r.name();
    roster.players.push_back(std::move(e));
  }
  if (!r.at_end() || !roster_consistent(roster)) return std::nullopt;
  return roster;
}

std::vector<uint8_t> encode_query() { return {std::begin(kQueryTag), std::end(kQueryTag)}; }

bool is_query(std::span<const uint8_t> bytes) {
  return bytes.size() == sizeof kQueryTag && std::memcmp(bytes.data(), kQueryTag, sizeof kQueryTag) == 0;
}

std::vector<uint8_t> encode_answer(const Answer& answer) {
  Writer w;
  w.raw(kAnswerTag);
  w.u16(answer.port);
  w.u16(answer.players);
  w.name(answer.name);
  return w.take();
}

std::optional<Answer> decode_answer(std::span<const uint8_t> bytes) {
  Reader r(bytes);
  // The result is not tested here: a wrong tag leaves the reader failed, later reads return 0, and
  // at_end below rejects the bytes.
  r.tag(kAnswerTag);
  Answer a;
  a.port = r.u16();
  a.players = r.u16();
  a.name = r.name();
  // A port of 0 is refused, so a decoded answer always names a nonzero port.
  if (!r.at_end() || a.port == 0 || a.players > kMaxPlayers) return std::nullopt;
  return a;
}

std::vector<uint8_t> encode_relayed(PlayerId from, std::span<const uint8_t> payload) {
  Writer w;
  w.u32(from);
  w.raw(payload);
  return w.take();
}

std::optional<Relayed> decode_relayed(std::span<const uint8_t> bytes) {
  // The subtraction follows the size check, so it cannot wrap; an empty payload is allowed.
  if (bytes.size() < 4 || bytes.size() - 4 > kMaxMessageBytes) return std::nullopt;
  // The payload is a subspan of bytes, so it stays valid only while the input bytes do.
  Relayed out{load_le32(bytes.data()), bytes.subspan(4)};
  if (out.from == kSystem) return std::nullopt;
  return out;
}

}  // namespace vexor::session::wire
