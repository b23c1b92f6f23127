// The game and text messages byte for byte, and what receiving does with
// well-formed, foreign and malformed ones.
#include "net/messages.h"

#include <gtest/gtest.h>

#include "core/arena.h"
#include "core/net_state.h"
#include "net/net_fixture.h"

namespace vexor::test {
namespace {

// The session key the fixture sets; on the wire it appears as 04 03 02 01.
constexpr int32_t kKey = 0x01020304;

class MessagesTest : public NetTest {
 protected:
  // Four elements: 0 takes no part (smoothing bits only); 1 sends movement,
  // position, status flags and frame and belongs to machine 0; 2 sends
  // rotation change and rotation and belongs to machine 2; 3 sends its
  // position and belongs to machine 7. Three shared globals.
  void reset() override {
    NetTest::reset();
    make_project(4);
    const int32_t flags[4] = {0xCC, 0x503, 0x30, 0x2};
    const int32_t owners[4] = {0, 0, 2, 7};
    NetState& n = net_state();
    for (int i = 0; i < 4; ++i) {
      el(i).sync_flags = flags[i];
      el(i).machine_number = owners[i];
      n.sync_flags[i] = flags[i];
      n.owners[i] = owners[i];
    }
    // Incoming indices above 3 are refused, as a case below shows.
    n.last_element = 3;
    // Each shared entry's first word holds the owning machine in the high 16 bits and a global's
    // index in the low 16. Entry 0 is global 7 of machine 0, entry 1 is global 9 of machine 5, and
    // entry 2 is global 3 of machine 2.
    n.shared = {{7, 0}, {5 << 16 | 9, 0}, {2 << 16 | 3, 0}};
    n.session_key = kKey;
    n.connected = true;
  }
  // Reads the slot as words: the mark, then the received data.
  static std::vector<int32_t> slot(int i) {
    const auto& s = net_state().slots[i];
    return {s.begin(), s.end()};
  }
};

TEST_F(MessagesTest, GameMessageHoldsOwnedElementsInGroupOrderThenOwnedSharedGlobals) {
  NetState& n = net_state();
  n.host = true;
  n.machine_number = 2;
  // The outgoing fields are position, movement, rotation, turn, flags and frame. The message
  // writes only the groups the element sends, and not in this order.
  n.outgoing[1] = {{0x100, 0x200, -0x300}, {1, -1, 2}, {}, {}, 0x41, 3};
  n.outgoing[2] = {{}, {}, {1000, 0, 184319}, {5, 0, 0}, 0, 0};
  n.outgoing[3] = {{9, 9, 9}, {}, {}, {}, 0, 0};
  arena().globals[7] = 0x11;
  arena().globals[9] = 0x99;
  arena().globals[3] = -2;
  // The host with number 2 sends elements 1 (machine 0) and 2 (machine 2), but not 3 (machine 7)
  // or 0, which takes no part. Each record is the index, then its groups in bit order: movement
  // before position, rotation change before rotation, with flags as one byte. After -1 and a pair
  // count come offset and value pairs. The offset is the entry index times 8 and the value comes
  // from arena().globals: 0x11 for global 7 and -2 for global 3.
  const std::vector<uint8_t> expected = {
      0x04, 0x03, 0x02, 0x01, 0x02, 0x00,  // key, machine 2
      0x01, 0x00, 0x00, 0x00,              // element 1: movement, position, flags byte, frame
      0x01, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x02, 0x00, 0x00, 0x00,  //
      0x00, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0xFD, 0xFF, 0xFF,  //
      0x41, 0x03, 0x00, 0x00, 0x00,                                            //
      0x02, 0x00, 0x00, 0x00,  // element 2: rotation change, rotation
      0x05, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  //
      0xE8, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xCF, 0x02, 0x00,  //
      0xFF, 0xFF, 0xFF, 0xFF, 0x02, 0x00, 0x00, 0x00,  // -1, two pairs: entries 0 (machine 0) and 2 (machine 2)
      0x00, 0x00, 0x00, 0x00, 0x11, 0x00, 0x00, 0x00,  //
      0x10, 0x00, 0x00, 0x00, 0xFE, 0xFF, 0xFF, 0xFF,
  };
  EXPECT_EQ(net::build_game_message(), expected);

  // A client with number 7 sends only element 3, and no shared pair.
  n.host = false;
  n.machine_number = 7;
  const std::vector<uint8_t> client = {0x04, 0x03, 0x02, 0x01, 0x07, 0x00, 0x03, 0x00, 0x00, 0x00, 0x09, 0x00,
                                       0x00, 0x00, 0x09, 0x00, 0x00, 0x00, 0x09, 0x00, 0x00, 0x00, 0xFF, 0xFF,
                                       0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00};
  EXPECT_EQ(net::build_game_message(), client);
  // Without shared globals the records end with the message.
  n.shared.clear();
  EXPECT_EQ(net::build_game_message(), std::vector<uint8_t>(client.begin(), client.end() - 8));

  // A client whose number is still 0 owns nothing: machine 0 is the host's.
  n.shared = {{7, 0}};
  n.machine_number = 0;
  EXPECT_EQ(net::build_game_message(), (std::vector<uint8_t>{0x04, 0x03, 0x02, 0x01, 0x00, 0x00, 0xFF, 0xFF, 0xFF,
                                                              0xFF, 0x00, 0x00, 0x00, 0x00}));
}

// The layout is a zero word, the mask as 32 bits, then the text and its terminator, so a message
// is the text length plus 9 bytes. kMaxMessageBytes - 9 characters fill it exactly, and one more
// is refused.
TEST_F(MessagesTest, TextMessageIsZeroMaskTextAndItsZero) {
  EXPECT_EQ(net::build_text_message("hi", 0x0300),
            (std::vector<uint8_t>{0, 0, 0, 0, 0x00, 0x03, 0x00, 0x00, 'h', 'i', 0}));
  EXPECT_TRUE(net::build_text_message(std::string(session::kMaxMessageBytes - 9, 'a'), 1).size() ==
              session::kMaxMessageBytes);
  EXPECT_TRUE(net::build_text_message(std::string(session::kMaxMessageBytes - 8, 'a'), 1).empty())
      << "a text that would not fit one message is refused";
}

TEST_F(MessagesTest, ReceivedRecordsFillSlotsAndSharedValues) {
  const Bytes m = Bytes()
                      .i32(kKey)
                      .u16(5)
                      .i32(1)  // movement, position, flags byte, frame
                      .i32(1).i32(2).i32(3).i32(4).i32(5).i32(6)
                      .u8(0x41)
                      .i32(2)
                      .i32(3)  // position
                      .i32(-7).i32(8).i32(9)
                      .i32(-1)
                      .i32(2)
                      .i32(8).i32(77)    // entry 1
                      .i32(16).i32(-5);  // entry 2
  // The header claims machine 5, but rights go by the binding. The host flag covers machine 0's
  // element 1 and the bound 7 covers element 3; neither covers entry 1 or entry 2.
  EXPECT_EQ(net::receive_game_message(m.v, {.hosts = true, .machine = 7}), net::GameVerdict::kApplied);
  // The flags byte is one byte: the frame that follows is not aligned.
  const std::vector<int32_t> one = slot(1), three = slot(3);
  // Word 7 holds the flags byte 0x41 followed by the low three bytes of frame 2, which reads
  // little-endian as 0x0241. The frame's last byte starts word 8.
  EXPECT_EQ(std::vector<int32_t>(one.begin(), one.begin() + 8), (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 0x0241}));
  EXPECT_EQ(one[8] & 0xFF, 0) << "the last byte of the frame";
  EXPECT_EQ(std::vector<int32_t>(three.begin(), three.begin() + 4), (std::vector<int32_t>{0, -7, 8, 9}));
  EXPECT_EQ(slot(2)[0], kSlotEmpty);
  EXPECT_EQ(net_state().shared[0].value, 0);
  EXPECT_EQ(net_state().shared[1].value, 0) << "machine 5's, and the sender is bound to 7";
  EXPECT_EQ(net_state().shared[2].value, 0) << "machine 2's";
  // Activity is counted under the number in the header.
  EXPECT_EQ(net_state().activity[5], 1);
  EXPECT_FALSE(net_state().mismatch);
}

// Element 1 and shared entry 0 belong to machine 0, element 3 to 7, entry
// 1 to 5 and entry 2 to 2: a sender sets only what its rights cover, and the
// records it may not set are still stepped over.
TEST_F(MessagesTest, ASenderSetsOnlyTheRecordsOfTheMachinesItHolds) {
  // Claims machine 7 and carries element 1, element 3, and pairs for entries 0, 1 and 2 with
  // values 10, 11 and 12.
  const std::vector<uint8_t> m = Bytes()
                                     .i32(kKey)
                                     .u16(7)
                                     .i32(1).i32(1).i32(2).i32(3).i32(4).i32(5).i32(6).u8(1).i32(0)
                                     .i32(3).i32(7).i32(8).i32(9)
                                     .i32(-1).i32(3)
                                     .i32(0).i32(10).i32(8).i32(11).i32(16).i32(12)
                                     .v;
  struct Case {
    const char* what;
    net::SenderRights rights;
    bool slot1, slot3;
    int32_t shared0, shared1, shared2;
  } cases[] = {
      {"the host bound to 7", {true, 7}, true, true, 10, 0, 0},
      {"a player bound to 7", {false, 7}, false, true, 0, 0, 0},
      {"a player bound to 5", {false, 5}, false, false, 0, 11, 0},
      {"a player bound to nothing", {false, -1}, false, false, 0, 0, 0},
      {"the host bound to nothing", {true, -1}, true, false, 10, 0, 0},
  };
  // reset() between cases clears the slots and shared values, so each case starts from the same
  // state.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reset();
    EXPECT_EQ(net::receive_game_message(m, c.rights), net::GameVerdict::kApplied);
    EXPECT_EQ(slot(1)[0] == kSlotFresh, c.slot1);
    EXPECT_EQ(slot(3)[0] == kSlotFresh, c.slot3);
    EXPECT_EQ(net_state().shared[0].value, c.shared0);
    EXPECT_EQ(net_state().shared[1].value, c.shared1);
    EXPECT_EQ(net_state().shared[2].value, c.shared2);
    EXPECT_EQ(net_state().activity[7], 1) << "the message counts for the number it claims all the same";
  }
}

TEST_F(MessagesTest, UntrustedGameMessagesAreRefusedOrCutInsideTheirBounds) {
  // A header claiming machine 4; with appends one body after it.
  const Bytes head = Bytes().i32(kKey).u16(4);
  auto with = [&head](const Bytes& rest) {
    Bytes b = head;
    b.v.insert(b.v.end(), rest.v.begin(), rest.v.end());
    return b.v;
  };
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    net::GameVerdict verdict;
    bool slot3_fresh;
    int32_t shared1;  // value of entry 1 afterwards
    bool mismatch;
    // Defaults to 7, which covers element 3 but none of the shared entries.
    int machine = 7;  // the number bound to the sender
  } cases[] = {
      {"too short for the header", {0x04, 0x03, 0x02, 0x01, 0x04}, net::GameVerdict::kTooShort, false, 0, false},
      {"another project's key", Bytes().i32(kKey + 1).u16(4).i32(3).i32(1).i32(1).i32(1).v,
       net::GameVerdict::kForeignKey, false, 0, true},
      {"machine above 100", Bytes().i32(kKey).u16(101).i32(3).i32(1).i32(1).i32(1).v, net::GameVerdict::kBadMachine,
       false, 0, false},
      {"machine 65535", Bytes().i32(kKey).u16(0xFFFF).i32(-1).i32(1).i32(8).i32(5).v, net::GameVerdict::kBadMachine,
       false, 0, false},
      {"header alone", head.v, net::GameVerdict::kApplied, false, 0, false},
      {"record cut short", with(Bytes().i32(3).i32(1).i32(1)), net::GameVerdict::kApplied, false, 0, false},
      {"index cut short", with(Bytes().u16(3)), net::GameVerdict::kApplied, false, 0, false},
      {"index past the last element", with(Bytes().i32(4).i32(1).i32(1).i32(1)), net::GameVerdict::kApplied, false,
       0, false},
      {"negative index other than -1", with(Bytes().i32(-2).i32(1).i32(8).i32(5)), net::GameVerdict::kApplied, false,
       0, false},
      {"an element that takes no part stops the records",
       with(Bytes().i32(0).i32(3).i32(1).i32(1).i32(1)), net::GameVerdict::kApplied, false, 0, false},
      {"count above 2048", with(Bytes().i32(-1).i32(2049).i32(8).i32(5)), net::GameVerdict::kApplied, false, 0, false},
      {"count larger than the pairs", with(Bytes().i32(-1).i32(1000).i32(8).i32(5).i32(16)),
       net::GameVerdict::kApplied, false, 5, false, 5},
      {"offset past the table", with(Bytes().i32(-1).i32(1).i32(24).i32(5)), net::GameVerdict::kApplied, false, 0,
       false},
      {"offset of a key word", with(Bytes().i32(-1).i32(1).i32(12).i32(5)), net::GameVerdict::kApplied, false, 0,
       false},
      {"huge offset", with(Bytes().i32(-1).i32(1).i32(-8).i32(5)), net::GameVerdict::kApplied, false, 0, false},
      {"count cut short", with(Bytes().i32(-1).u16(1)), net::GameVerdict::kApplied, false, 0, false},
      {"good record then junk", with(Bytes().i32(3).i32(1).i32(1).i32(1).u8(9)), net::GameVerdict::kApplied, true, 0,
       false},
  };
  // Traced rules: a header needs 6 bytes, a foreign key also raises mismatch, and a machine above
  // 100 is refused. A record cut short, an index past 3, a negative index other than -1, or an
  // element with no groups ends the records without setting anything from there on. A pair count
  // above 2048 sets nothing, while a count past the pairs present still sets those present, so
  // binding 5 gives entry 1 the value 5. Offsets 24, 12 and -8 are refused, and junk after a whole
  // record is ignored.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reset();
    EXPECT_EQ(net::receive_game_message(c.bytes, {.hosts = false, .machine = c.machine}), c.verdict);
    EXPECT_EQ(slot(3)[0], c.slot3_fresh ? kSlotFresh : kSlotEmpty);
    // Element 1 belongs to machine 0, which only the host may set.
    EXPECT_EQ(slot(1)[0], kSlotEmpty);
    EXPECT_EQ(net_state().shared[1].value, c.shared1);
    EXPECT_EQ(net_state().mismatch.load(), c.mismatch);
    // Activity is counted only for applied messages, here under machine 4.
    EXPECT_EQ(net_state().activity[4], c.verdict == net::GameVerdict::kApplied ? 1 : 0);
  }
}

TEST_F(MessagesTest, TextsAreQueuedWholeCutAtTheirZeroOrDropped) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    bool taken;
    std::vector<uint8_t> queue;
  } cases[] = {
      {"plain", Bytes().i32(0).i32(3).text("go").u8(0).v, true, Bytes().i32(3).text("go").u8(0).v},
      {"without its zero", Bytes().i32(0).i32(1).text("abc").v, true, Bytes().i32(1).text("abc").u8(0).v},
      {"with bytes after the zero", Bytes().i32(0).i32(1).text("a").u8(0).text("zz").v, true,
       Bytes().i32(1).text("a").u8(0).v},
      {"empty text", Bytes().i32(0).i32(1).v, true, Bytes().i32(1).u8(0).v},
      {"shorter than its header", Bytes().i32(0).u16(1).v, false, {}},
      {"mask 0: no poll could take it", Bytes().i32(0).i32(0).text("stuck").u8(0).v, false, {}},
  };
  // The leading zero word is dropped, and the mask, text and one terminator are queued. A missing
  // zero is added and bytes after it are cut. A message under 8 bytes, or with mask 0, is refused.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reset();
    EXPECT_EQ(net::receive_text_message(c.bytes), c.taken);
    EXPECT_EQ(net_state().texts, c.queue);
  }
  reset();
  // Each copy queues 4 + 1000 + 1 = 1005 bytes, so the queue takes kTextQueueBytes / 1005 of them
  // before one is refused.
  const std::vector<uint8_t> big = Bytes().i32(0).i32(1).text(std::string(1000, 'x').c_str()).u8(0).v;
  int taken = 0;
  while (net::receive_text_message(big)) ++taken;
  EXPECT_EQ(taken, static_cast<int>(kTextQueueBytes / 1005)) << "a text that does not fit is dropped";
  reset();
  net_state().connected = false;
  EXPECT_FALSE(net::receive_text_message(big)) << "an unconnected machine ignores texts";
}

}  // namespace
}  // namespace vexor::test
