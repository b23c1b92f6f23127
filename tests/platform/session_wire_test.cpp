// The session's own messages byte for byte, what a lying peer's bytes come
// to, and the choices every player makes alone from the shared roster.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/session/control_wire.h"
#include "platform/session/host_migration.h"

namespace vexor::session {
namespace {

using Bytes = std::vector<uint8_t>;

// Host 1 (no address), player 7 at 127.0.0.1:0x1234 named "ab".
const Bytes kRosterBytes = {
    2,                                  // roster
    1, 0, 0, 0,                         // host
    7, 0, 0, 0,                         // addressee
    9, 0, 0, 0,                         // next id
    2, 0,                               // count
    1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 'h', 0,                 // id 1, no address, "h"
    7, 0, 0, 0, 127, 0, 0, 1, 0x34, 0x12, 'a', 'b', 0,  // id 7
};
// The header is 1 type byte, three 4-byte ids and a 2-byte count, so 15 bytes. The first entry
// adds a 4-byte id, 4 address bytes, a 2-byte port and "h" with its zero, so 12 bytes. 15 + 12 =
// 27.
constexpr size_t kSecondIdAt = 27;

// The Roster that kRosterBytes encodes: host 1, addressee 7, next id 9.
wire::Roster sample_roster() {
  wire::Roster r{1, 7, 9, {}};
  uint32_t loopback;
  const uint8_t ip[4] = {127, 0, 0, 1};
  // memcpy keeps 127, 0, 0, 1 in memory order whatever the machine's byte order, so the address
  // bytes match the wire bytes. The port, by contrast, goes low byte first (0x34, 0x12).
  std::memcpy(&loopback, ip, 4);
  r.players = {{1, 0, 0, "h"}, {7, loopback, 0x1234, "ab"}};
  return r;
}

TEST(SessionWireTest, MessagesHaveTheirByteLayoutAndReadBack) {
  // A hello is type 1, the wanted id low byte first, then the zero-terminated name.
  const Bytes hello = {1, 5, 0, 0, 0, 'P', 'a', 't', 0};
  EXPECT_EQ(wire::encode_hello({5, "Pat"}), hello);
  std::optional<wire::Hello> h = wire::decode_hello(hello);
  ASSERT_TRUE(h);
  EXPECT_EQ(h->wanted_id, 5u);
  EXPECT_EQ(h->name, "Pat");

  EXPECT_EQ(wire::encode_roster(sample_roster()), kRosterBytes);
  std::optional<wire::Roster> r = wire::decode_roster(kRosterBytes);
  ASSERT_TRUE(r);
  // Re-encoding the decoded roster must give back the exact bytes.
  EXPECT_EQ(wire::encode_roster(*r), kRosterBytes);
  EXPECT_EQ(r->players[1].name, "ab");
  EXPECT_EQ(r->players[1].port, 0x1234);

  // After the seven-character tag and a byte 1, the port goes low byte first (0x7440 is 0x40,
  // 0x74), then the 2-byte player count and the zero-terminated name.
  const Bytes answer = {'V', 'X', 'S', 'E', 'S', 'S', '!', 1, 0x40, 0x74, 3, 0, 'G', 0};
  EXPECT_EQ(wire::encode_answer({0x7440, 3, "G"}), answer);
  std::optional<wire::Answer> a = wire::decode_answer(answer);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->port, 0x7440);
  EXPECT_EQ(a->players, 3);
  EXPECT_EQ(a->name, "G");

  EXPECT_TRUE(wire::is_query(wire::encode_query()));
  const uint8_t payload[] = {9, 8};
  // The sender id goes low byte first, so 0x01020304 becomes 4, 3, 2, 1, followed by the payload
  // unchanged.
  EXPECT_EQ(wire::encode_relayed(0x01020304, payload), (Bytes{4, 3, 2, 1, 9, 8}));
}

TEST(SessionWireTest, NamesAreCutToTheWireLimitAtTheirFirstZero) {
  // A 300-byte name comes back cut to kMaxNameBytes. A name with an embedded zero, "a\0b", comes
  // back as "a".
  std::optional<wire::Hello> h = wire::decode_hello(wire::encode_hello({0, std::string(300, 'n')}));
  ASSERT_TRUE(h);
  EXPECT_EQ(h->name, std::string(wire::kMaxNameBytes, 'n'));
  h = wire::decode_hello(wire::encode_hello({0, std::string("a\0b", 3)}));
  ASSERT_TRUE(h);
  EXPECT_EQ(h->name, "a");
}

TEST(SessionWireTest, EveryTruncationOrExtensionIsRefused) {
  const Bytes hello = wire::encode_hello({3, "name"});
  const Bytes answer = wire::encode_answer({1000, 2, "s"});
  // Every prefix shorter than the full message, the empty one included, must be refused.
  for (size_t n = 0; n < kRosterBytes.size(); ++n)
    EXPECT_FALSE(wire::decode_roster({kRosterBytes.data(), n})) << "roster cut to " << n;
  for (size_t n = 0; n < hello.size(); ++n) EXPECT_FALSE(wire::decode_hello({hello.data(), n})) << n;
  for (size_t n = 0; n < answer.size(); ++n) EXPECT_FALSE(wire::decode_answer({answer.data(), n})) << n;
  // b is a copy, so the extra trailing zero leaves the constants intact. No decoder may accept any
  // message with one byte too many.
  for (Bytes b : {kRosterBytes, hello, answer}) {
    b.push_back(0);
    EXPECT_FALSE(wire::decode_roster(b) || wire::decode_hello(b) || wire::decode_answer(b));
  }
}

TEST(SessionWireTest, LyingRostersAreRefused) {
  struct Row {
    const char* what;
    size_t at;
    uint8_t value;
  } rows[] = {
      {"not a roster", 0, 1},
      {"host not listed", 1, 4},
      {"addressee not listed", 5, 4},
      {"addressee is the host", 5, 1},
      {"next id not above every id", 9, 7},
      {"count above the entries", 13, 3},
      {"count below the entries", 13, 1},
      {"count above the player limit", 14, 1},
      {"second id repeats the first", kSecondIdAt, 1},
      {"second id is 0, never a player's", kSecondIdAt, 0},
      {"last name without its zero", kRosterBytes.size() - 1, 'c'},
      {"first name runs into the next entry", kSecondIdAt - 1, 'x'},
  };
  // Each row changes one byte of a copy. Offset 1 is the host, 5 the addressee, 9 the next id, 13
  // and 14 the count low and high bytes. Setting byte 14 to 1 makes the count 258. Offset 26 is
  // the zero ending "h", so that name runs on into the second entry's id.
  for (const Row& r : rows) {
    Bytes b = kRosterBytes;
    b[r.at] = r.value;
    EXPECT_FALSE(wire::decode_roster(b)) << r.what;
  }
  // A roster cannot hold more than the session's players, however it counts.
  wire::Roster big{1, 2, 200, {}};
  // kMaxPlayers + 1 entries are refused, and after pop_back exactly kMaxPlayers are accepted.
  for (PlayerId id = 1; id <= kMaxPlayers + 1; ++id) big.players.push_back({id, 0, 0, "p"});
  EXPECT_FALSE(wire::decode_roster(wire::encode_roster(big)));
  big.players.pop_back();
  EXPECT_TRUE(wire::decode_roster(wire::encode_roster(big)));
}

TEST(SessionWireTest, OtherLiesAreRefused) {
  const Bytes long_name_hello = [] {
    // Type 1 and a zero wanted id, then a name of kMaxNameBytes + 1 bytes and its zero.
    Bytes b = {1, 0, 0, 0, 0};
    b.insert(b.end(), wire::kMaxNameBytes + 1, 'x');  // one byte too long for a name
    b.push_back(0);
    return b;
  }();
  EXPECT_FALSE(wire::decode_hello(long_name_hello));
  EXPECT_FALSE(wire::decode_hello(Bytes{1, 0, 0, 0, 0, 'x'}));   // no zero
  EXPECT_FALSE(wire::decode_hello(Bytes{2, 0, 0, 0, 0, 0}));     // a roster's type
  // A port of 0 is refused, and so is a count of 101 players.
  EXPECT_FALSE(wire::decode_answer(wire::encode_answer({0, 1, "s"})));   // port 0
  EXPECT_FALSE(wire::decode_answer(wire::encode_answer({9, 101, "s"})));  // too many players
  Bytes query = wire::encode_query();
  query.push_back(0);
  // A query followed by one more byte is no longer a query.
  EXPECT_FALSE(wire::is_query(query));
  EXPECT_FALSE(wire::control_type(Bytes{}));
  // An empty message and type 3 have no control type.
  EXPECT_FALSE(wire::control_type(Bytes{3}));

  // Fewer than the 4 sender-id bytes are refused, and so is a sender id of 0.
  EXPECT_FALSE(wire::decode_relayed(Bytes{1, 0, 0}));
  EXPECT_FALSE(wire::decode_relayed(Bytes{0, 0, 0, 0, 5}));  // from the system
  // A sender id of 2 followed by exactly kMaxMessageBytes of payload is accepted. One byte more is
  // refused.
  Bytes longest(4 + kMaxMessageBytes, 0);
  longest[0] = 2;
  std::optional<wire::Relayed> r = wire::decode_relayed(longest);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->from, 2u);
  EXPECT_EQ(r->payload.size(), kMaxMessageBytes);
  longest.push_back(0);
  EXPECT_FALSE(wire::decode_relayed(longest));
}

TEST(HostMigrationTest, TheLowestRemainingIdHostsNext) {
  // From ids 9, 4 and 6 the lowest, 4, hosts. An empty roster gives kSystem.
  EXPECT_EQ(choose_successor({}), kSystem);
  EXPECT_EQ(choose_successor({{9, 0, 0, "a"}, {4, 0, 0, "b"}, {6, 0, 0, "c"}}), 4u);
}

TEST(HostMigrationTest, RosterChangesAreNoticesForEveryoneButTheLocalPlayer) {
  std::vector<wire::RosterEntry> before = {{1, 0, 0, "a"}, {2, 0, 0, "b"}, {3, 0, 0, "c"}};
  std::vector<wire::RosterEntry> after = {{2, 0, 0, "b"}, {3, 0, 0, "c"}, {5, 0, 0, "e"}, {6, 0, 0, "f"}};
  // Id 1 left and 5 joined. Id 6 also joined but is the local player, so it gets no notice. Here
  // the leaving notice comes before the joining one.
  std::vector<Message> changes = roster_changes(before, after, 6);
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_EQ(changes[0].kind, MessageKind::kPlayerLeft);
  EXPECT_EQ(changes[0].from, 1u);
  EXPECT_EQ(changes[1].kind, MessageKind::kPlayerJoined);
  EXPECT_EQ(changes[1].from, 5u);
  // Identical rosters give no notices.
  EXPECT_TRUE(roster_changes(after, after, 2).empty());
}

}  // namespace
}  // namespace vexor::session
