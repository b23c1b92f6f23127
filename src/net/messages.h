// The two kinds of player message, byte for byte (little-endian).
//
// Game message: the sender's session key (4 bytes, never 0), its machine
// number (2), then element records: a 4-byte element index and the groups
// of the element's synchronisation flags in this order: movement (bit 0,
// 3 x 4 bytes), position (bit 1, 3 x 4), rotation change (bit 4, 3 x 4),
// rotation (bit 5, 3 x 4), the status flags byte (bit 8 or 9, 1), the
// animation frame (bit 10, 4). An index of -1 ends the records and is
// followed by the shared-variable part: a count (at most 2048) and count
// pairs of the byte offset of an entry in the shared-variable table (8 bytes
// an entry) and its value.
//
// Text message: a 4-byte 0, the 4-byte mask, the text and its zero.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace vexor::net {

inline constexpr size_t kGameHeaderBytes = 6;
inline constexpr size_t kTextHeaderBytes = 8;

// Bytes of the groups an element with these flags sends (0..53).
size_t record_bytes(int32_t sync_flags);

// The game message of this machine: every element it owns that takes part,
// from the outgoing snapshot, and the shared globals it owns.
std::vector<uint8_t> build_game_message();

// The text message for `text`; empty when the text would not fit a message.
std::vector<uint8_t> build_text_message(std::string_view text, int32_t mask);

// How a received game message was taken.
enum class GameVerdict { kApplied, kTooShort, kForeignKey, kBadMachine };

// The records a sender may set: of elements and shared globals owned by
// machine 0 only when it hosts the session, of those owned by another
// number only when that number is bound to it.
struct SenderRights {
  bool hosts = false;
  int machine = -1;  // the number bound to the sender; -1 for none
  bool may_drive(int owner) const { return owner == 0 ? hosts : owner == machine; }
};

// The machine number a game message claims; -1 when it is too short, has
// another session key or names no machine.
int claimed_machine(std::span<const uint8_t> bytes);

// Applies a game message to the network state (slots, shared values,
// activity). Every count, index and length in it is checked; a record or
// pair that does not fit is not used and ends the message. Records the
// sender has no right to are passed over; the message still counts as
// activity of the machine it claims.
GameVerdict receive_game_message(std::span<const uint8_t> bytes, const SenderRights& rights);

// Appends a text message to the text queue; false when it is malformed, has
// mask 0 (no poll could ever take it) or does not fit.
bool receive_text_message(std::span<const uint8_t> bytes);

}  // namespace vexor::net
