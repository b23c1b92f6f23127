// The network built-ins called as brains call them: machine numbers and
// their activity, the mismatch flag's clearing, elements by owner, and texts
// sent and polled with masks, connected and not.
#include "builtins/network_builtins.h"

#include <gtest/gtest.h>

#include "builtins/handle_table.h"
#include "core/net_state.h"
#include "core/run_state.h"
#include "net/net_fixture.h"

namespace vexor::test {
namespace {

// Calls network built-ins directly on NetTest's arena and hub, reading text variables from
// run-time string handles in the handle table.
class NetworkBuiltinsTest : public NetTest {
 protected:
  // Built-ins take six int32 arguments; the test fills the first four and passes 0 for the last
  // two.
  static int32_t call(int32_t (*f)(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t), int32_t a1 = 0,
                      int32_t a2 = 0, int32_t a3 = 0, int32_t a4 = 0) {
    return f(a1, a2, a3, a4, 0, 0);
  }
  // A string variable holding `text`.
  static int32_t variable(const std::string& text) {
    // Allocates a handle block and stores text in it, so the handle can be passed where a built-in
    // expects a string variable.
    const int32_t h = handle_table().create(40);
    block_store_text(*handle_table().block(h), text);
    return h;
  }
  static std::string text_of(int32_t h) { return std::string(block_text(*handle_table().block(h))); }
  void reset() override {
    NetTest::reset();
    // Texts are read through run-time string handles.
    subsystem_hooks().string_handle_text = [](int32_t h, std::string* out) {
      const HandleBlock* b = handle_table().block(h);
      // An unknown handle yields false and leaves out untouched.
      if (!b) return false;
      out->assign(block_text(*b));
      return true;
    };
  }
  void TearDown() override {
    // Handles are freed before NetTest::TearDown runs the base teardown.
    handle_table_clear();
    NetTest::TearDown();
  }
};

TEST_F(NetworkBuiltinsTest, MachineNumbersAreKeptWithinZeroToAHundred) {
  struct Case {
    int32_t asked, stored;
  } cases[] = {{5, 5}, {100, 100}, {250, 100}, {0, 0}, {-3, 0}, {INT32_MIN, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(call(builtin_machine_number_set, c.asked), c.stored) << c.asked;
    EXPECT_EQ(call(builtin_machine_number), c.stored) << c.asked;
  }
}

TEST_F(NetworkBuiltinsTest, MachineStatusReportsActivityAndASecondMachineWithOurNumber) {
  NetState& n = net_state();
  n.machine_number = 3;
  // Counters are indexed by machine number from 0 to 100; our own number is 3.
  n.activity[0] = 9;
  n.activity[4] = 7;
  n.activity[100] = 6;
  struct Case {
    const char* what;
    int32_t own_counter;
    int32_t asked, status;
  } cases[] = {
      {"machine 0 is always 0", 0, 0, 0},
      {"another machine: its counter", 0, 4, 7},
      {"a silent machine", 0, 5, 0},
      {"above 100 is 100", 0, 250, 6},
      {"our number, nobody else sends with it", 0, 3, 1},
      {"our number, another machine sends with it", 2, 3, 2},
  };
  for (const Case& c : cases) {
    // Each case sets our own counter. For our number the result is 1 while that counter is 0 and
    // the counter itself otherwise, and an asked 250 is read as 100.
    n.activity[3] = c.own_counter;
    EXPECT_EQ(call(builtin_machine_status, c.asked), c.status) << c.what;
  }
}

TEST_F(NetworkBuiltinsTest, MismatchIsClearedOnEverySixtyFourthFrame) {
  NetState& n = net_state();
  struct Step {
    int64_t frame;
    bool foreign_message_before;
    int32_t result;
  } steps[] = {{65, true, -1}, {100, false, -1}, {128, false, 0}, {129, false, 0}, {130, true, -1}, {192, true, 0}};
  for (const Step& s : steps) {
    run_state().step_counter = s.frame;
    if (s.foreign_message_before) n.mismatch = true;
    // The flag reads -1 while set. On a frame divisible by 64 it is cleared and 0 comes back, so
    // frame 100 still sees the flag from 65, frame 128 clears it, and frame 192 clears the one set
    // at 130.
    EXPECT_EQ(call(builtin_network_mismatch), s.result) << "frame " << s.frame;
  }
}

TEST_F(NetworkBuiltinsTest, ModeAndHostFollowTheConnection) {
  EXPECT_EQ(call(builtin_network_mode), 0);
  EXPECT_EQ(call(builtin_host), 0);
  host_here();
  net_state().host = false;
  // Mode is -1 whenever a session is open; host is -1 only when the engine also hosts.
  EXPECT_EQ(call(builtin_network_mode), -1);
  EXPECT_EQ(call(builtin_host), 0);
  net_state().host = true;
  EXPECT_EQ(call(builtin_host), -1);
}

TEST_F(NetworkBuiltinsTest, ElementsAreFoundByOwnerMaskAndState) {
  make_project(6);
  const int32_t owners[6] = {3, 3, 0, 3, 3, 3};
  const int32_t ids[6] = {1, 1, 1, 2, 1, 1};
  for (int i = 0; i < 6; ++i) {
    // Owners are 3,3,0,3,3,3 and ids 1,1,1,2,1,1, with only element 4 on.
    el(i).machine_number = owners[i];
    el(i).element_id = ids[i];
  }
  el(4).flags |= flag::kOn;
  // machine_element returns the owner stored in the element at that reference: 0 for element 2,
  // and also 0 for a reference inside a record.
  EXPECT_EQ(call(builtin_machine_element, ref(2)), 0);
  EXPECT_EQ(call(builtin_machine_element, ref(3)), 3);
  EXPECT_EQ(call(builtin_machine_element, ref(3) + 4), 0) << "not a record start";
  struct Case {
    const char* what;
    int start;
    int32_t mask, machine, mode;
    int found;  // -1: none
  } cases[] = {
      {"forward, any", 0, 1, 3, 1, 1},
      {"forward skips other owners and masks", 1, 1, 3, 1, 4},
      {"forward, only on", 0, 1, 3, 3, 4},
      {"forward, only off", 3, 1, 3, 2, -1},
      {"forward never examines the last element", 4, 1, 3, 1, -1},
      {"backward, any", 5, 1, 3, -1, 4},
      {"backward never examines element 0", 1, 1, 3, -1, -1},
      {"backward, only off", 5, 1, 3, -2, 1},
      {"other modes find nothing", 0, 1, 3, 4, -1},
      {"mask 2", 0, 2, 3, 1, 3},
      {"owner 0", 0, 1, 0, 1, 2},
  };
  for (const Case& c : cases) {
    // A forward search looks from start+1 up to the next-to-last element, and a backward search
    // from start-1 down to element 1, skipping other owners and elements the mask excludes. Modes
    // 1 and -1 take any state, 3 takes only on, 2 and -2 only off. From 5 with -2, element 4 is
    // on, 3 has id 2 and 2 belongs to owner 0, so element 1 is found. The result is that element's
    // reference, or 0.
    EXPECT_EQ(call(builtin_machine_element_find, ref(c.start), c.mask, c.machine, c.mode), c.found < 0 ? 0 : ref(c.found))
        << c.what;
  }
  EXPECT_EQ(call(builtin_machine_element_find, 12345, 1, 3, 1), 0) << "a start that is no element";
}

TEST_F(NetworkBuiltinsTest, TextsNeedAConnectionAndAreNeverEmpty) {
  const int32_t hello = variable("hello"), empty = variable("");
  // Unconnected, a send returns 0 and a poll leaves the variable as it was.
  EXPECT_EQ(call(builtin_str_send, hello, 3), 0) << "unconnected";
  const int32_t kept = variable("kept");
  call(builtin_str_poll, kept, 1);
  EXPECT_EQ(text_of(kept), "kept") << "an unconnected poll leaves the variable";

  host_here();
  auto other = peer();
  ASSERT_TRUE(other);
  EXPECT_EQ(call(builtin_str_send, empty, 3), 0);
  // An empty text and one with mask 0 are refused with 0 and never leave the engine.
  EXPECT_EQ(call(builtin_str_send, hello, 0), 0) << "mask 0: no poll could take it";
  EXPECT_NE(call(builtin_str_send, hello, 3), 0);
  session::Message m;
  ASSERT_TRUE(other->receive(&m, 2000));
  // Four zero bytes, the mask 3 in little-endian, the text and its terminating 0: the same layout
  // the Bytes builder writes in the tests below.
  EXPECT_EQ(m.bytes, (std::vector<uint8_t>{0, 0, 0, 0, 3, 0, 0, 0, 'h', 'e', 'l', 'l', 'o', 0}));
  EXPECT_FALSE(other->receive(&m, 0)) << "neither the empty text nor the one with mask 0 was sent";
  // Player 1 is the engine, which hosted first; its only message went in order.
  EXPECT_EQ(hub_.deliveries_of(1), std::vector<session::Delivery>{session::Delivery::kInOrder});
}

// A text with mask 0 from another machine would stand at the head of the
// queue for good: it is dropped, and the texts after it are taken.
TEST_F(NetworkBuiltinsTest, AReceivedTextWithMaskZeroBlocksNothing) {
  host_here();
  auto other = peer();
  ASSERT_TRUE(other);
  // The first text has mask 0, the second mask 1.
  other->broadcast(Bytes().i32(0).i32(0).text("stuck").u8(0).v, session::Delivery::kInOrder);
  other->broadcast(Bytes().i32(0).i32(1).text("next").u8(0).v, session::Delivery::kInOrder);
  ASSERT_TRUE(wait_for([] {
    std::lock_guard<std::mutex> hold(net_state().lock);
    return !net_state().texts.empty();
  }));
  const int32_t v = variable("");
  // Mask -1 has every bit set, so any head text with a nonzero mask matches.
  call(builtin_str_poll, v, -1);
  EXPECT_EQ(text_of(v), "next");
}

TEST_F(NetworkBuiltinsTest, PollTakesTheHeadTextOnlyWhenMasksShareABit) {
  host_here();
  auto other = peer();
  ASSERT_TRUE(other);
  other->broadcast(Bytes().i32(0).i32(3).text("first").u8(0).v, session::Delivery::kInOrder);
  other->broadcast(Bytes().i32(0).i32(4).text("second").u8(0).v, session::Delivery::kInOrder);
  ASSERT_TRUE(wait_for([] {
    std::lock_guard<std::mutex> hold(net_state().lock);
    // texts holds each queued text as a four-byte mask followed by the text and its 0, so both
    // texts are queued at 2*4 + 6 + 7 = 21 bytes.
    return net_state().texts.size() == 2 * 4 + 6 + 7;
  }));
  const int32_t v = variable("old");
  struct Poll {
    int32_t mask;
    const char* got;
  } polls[] = {{4, ""}, {0, ""}, {2, "first"}, {1, ""}, {4, "second"}, {7, ""}};
  for (const Poll& p : polls) {
    block_store_text(*handle_table().block(v), "old");
    call(builtin_str_poll, v, p.mask);
    EXPECT_EQ(text_of(v), p.got) << "mask " << p.mask << ": the variable is emptied, then takes a matching head";
  }
}

}  // namespace
}  // namespace vexor::test
