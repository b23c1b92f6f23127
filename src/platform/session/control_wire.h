// The session's own messages, as bytes on the wire: the hello a player
// sends when it connects, the roster the host sends back after every change,
// the discovery question and answer, and the sender prefix of relayed player
// messages. Every field is little-endian; names end with a zero byte.
//
// Decoders take bytes from other machines and trust none of them: a message
// that is short, long, truncated, names too many players or repeats an id
// decodes to nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/session/session.h"

namespace vexor::session::wire {

// Longest player or session name carried, without its zero.
inline constexpr size_t kMaxNameBytes = 255;

enum class ControlType : uint8_t { kHello = 1, kRoster = 2 };

// A player's first message on a connection. wanted_id is 0 for a newcomer,
// or the id the player had before the host moved.
struct Hello {
  PlayerId wanted_id = kSystem;
  std::string name;
};

struct RosterEntry {
  PlayerId id = kSystem;
  uint32_t ipv4 = 0;  // in network order, as the host reaches the player; 0 for the host
  uint16_t port = 0;  // where the player's own session endpoint listens
  std::string name;
};

// The host's list of players, sent to each player with that player's id.
// next_id travels along so that a new host after a move never hands out an
// id again.
struct Roster {
  PlayerId host_id = kSystem;
  PlayerId your_id = kSystem;
  PlayerId next_id = kSystem;
  std::vector<RosterEntry> players;  // ascending ids
};

// What a host tells a searcher about its session.
struct Answer {
  uint16_t port = 0;
  uint16_t players = 0;
  std::string name;
};

std::vector<uint8_t> encode_hello(const Hello& hello);
std::vector<uint8_t> encode_roster(const Roster& roster);
std::optional<ControlType> control_type(std::span<const uint8_t> bytes);
std::optional<Hello> decode_hello(std::span<const uint8_t> bytes);
// Also refuses a roster whose host or addressee is not in it, whose ids are
// 0, repeated or out of order, or whose next_id is not above them all.
std::optional<Roster> decode_roster(std::span<const uint8_t> bytes);

// Discovery travels as bare UDP datagrams to the session's port, beside the
// session traffic; a fixed tag tells them apart from it.
std::vector<uint8_t> encode_query();
bool is_query(std::span<const uint8_t> bytes);
std::vector<uint8_t> encode_answer(const Answer& answer);
std::optional<Answer> decode_answer(std::span<const uint8_t> bytes);

// A player message relayed by the host: the original sender's id, then the
// bytes as sent.
std::vector<uint8_t> encode_relayed(PlayerId from, std::span<const uint8_t> payload);
// Null when too short, from kSystem, or longer than kMaxMessageBytes.
struct Relayed {
  PlayerId from = kSystem;
  std::span<const uint8_t> payload;
};
std::optional<Relayed> decode_relayed(std::span<const uint8_t> bytes);

}  // namespace vexor::session::wire
