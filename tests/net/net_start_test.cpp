// Starting the network: network.ini read key by key, the connection it
// describes against the fake hub (host, join, attempts, failures and their
// boxes), the "Network connection" dialog driven by scripted keys and
// clicks, and the question of running unconnected.
#include "net/net_start.h"

#include <gtest/gtest.h>


#include "core/clock.h"
#include "core/engine_state.h"
#include "core/net_state.h"
#include "net/connection_dialog.h"
#include "net/session_link.h"
#include "support/fake_session.h"
#include "support/temp_folder.h"
#include "ui/ui_rig.h"

namespace vexor::test {
namespace {

TEST(NetworkIniTest, EveryKeyOfSettingsWithItsIntegerForms) {
  const std::string long_name(300, 'n');
  // Only keys under [Settings] are read, so Mode=5 under [Other] is ignored; spaces around the
  // equals sign are dropped, 0x1F is hex for 31, and the 300-character session name is cut to 255.
  const net::NetworkSettings s = net::parse_network_ini(
      "[Other]\nMode=5\n[Settings]\nconnection=1\nMode = 0x1F\nTimeout=010\nIPAddress=192.168.1.4\n"
      "PortNumber=2300\nSessionName=" + long_name + "\nPlayerName=Ann\n");
  EXPECT_EQ(s.connection, 1) << "names match without regard to case";
  EXPECT_EQ(s.mode, 31);
  EXPECT_EQ(s.timeout, 8) << "a leading 0 is octal";
  EXPECT_EQ(s.ip_address, "192.168.1.4");
  EXPECT_EQ(s.port, 2300);
  EXPECT_EQ(s.session_name, std::string(255, 'n'));
  EXPECT_EQ(s.player_name, "Ann");

  // 2147483647 is the largest int32; the parsed timeout is clamped to net::kMaxTimeout rather than
  // kept.
  EXPECT_EQ(net::parse_network_ini("[Settings]\nTimeout=2147483647\n").timeout, net::kMaxTimeout)
      << "a search of 68 years is cut to five minutes";
  // A negative timeout becomes 0, and a value that is no number leaves it at 0 with every other
  // field at its empty default.
  EXPECT_EQ(net::parse_network_ini("[Settings]\nTimeout=-5\n").timeout, 0);
  const net::NetworkSettings empty = net::parse_network_ini("[Settings]\nTimeout=abc\n");
  EXPECT_EQ(empty.connection, 0);
  EXPECT_EQ(empty.mode, 0);
  EXPECT_EQ(empty.timeout, 0);
  EXPECT_EQ(empty.ip_address, "");
  EXPECT_EQ(empty.session_name, "");
}

// Runs network_start and the connection dialog against the fake hub with scripted input; SetUp
// swaps in a fresh Clock and empties message boxes and answers, and TearDown stops the network and
// puts the saved clock back.
class NetStartTest : public UiRig {
 protected:
  void SetUp() override {
    UiRig::SetUp();
    saved_clock_ = std::move(engine().clock);
    engine().clock = std::make_unique<Clock>(true);
    engine().message_boxes.clear();
    engine().box_answers.clear();
    net::set_provider(hub_.provider());
  }
  void TearDown() override {
    net::network_stop();
    net::set_provider(nullptr);
    engine().message_boxes.clear();
    engine().box_answers.clear();
    engine().clock = std::move(saved_clock_);
    UiRig::TearDown();
  }
  // Writes network.ini into the temporary folder with the [Settings] header prepended, and returns
  // what network_start returns: true when the engine is to go on, connected or not.
  bool start_with(const std::string& ini) {
    folder_.write("network.ini", "[Settings]\n" + ini);
    return net::network_start(folder_.path());
  }
  static std::vector<std::string> boxes() { return engine().message_boxes; }
  // A session hosted by another machine on the hub.
  std::unique_ptr<session::Session> other_host(const std::string& name) {
    // The provider is kept in a member so it lives on for the rest of the test, alongside the
    // session it hosted.
    other_provider_ = hub_.provider();
    std::string error;
    return other_provider_->host({name, "other", session::kDefaultPort}, &error);
  }
  // Moves the mouse to the centre of r and presses button 1 at step, then releases it at step+1;
  // click(125, r) yields lines for steps 125, 125 and 126.
  static std::string click(int step, const net::DialogRect& r) {
    return std::to_string(step) + " mouse " + std::to_string(r.cx()) + " " + std::to_string(r.cy()) + "\n" +
           std::to_string(step) + " buttons 1\n" + std::to_string(step + 1) + " buttons 0\n";
  }

  FakeHub hub_;
  TempFolder folder_;
  std::unique_ptr<session::Provider> other_provider_;
  std::unique_ptr<Clock> saved_clock_;
};

TEST_F(NetStartTest, SettingsHostOrJoinByName) {
  drive_with("");
  ASSERT_TRUE(start_with("Mode=0\nSessionName=arena\n"));
  EXPECT_TRUE(net_state().connected);
  EXPECT_TRUE(net_state().host);
  net::network_stop();
  EXPECT_FALSE(net_state().connected);

  auto host = other_host("lan");
  ASSERT_TRUE(host);
  const int before = hub_.searches();
  // Mode=1 joins rather than hosts; Timeout=3 allows three searches, and the session is found at
  // the first, aimed at the configured address.
  ASSERT_TRUE(start_with("Connection=1\nIPAddress=10.0.0.5\nMode=1\nTimeout=3\nSessionName=lan\n"));
  EXPECT_TRUE(net_state().connected);
  EXPECT_FALSE(net_state().host);
  EXPECT_EQ(hub_.searches() - before, 1) << "found at the first attempt";
  EXPECT_EQ(hub_.search_addresses().back(), "10.0.0.5");
  EXPECT_TRUE(boxes().empty());
}

TEST_F(NetStartTest, FailuresShowTheirBoxesThenAskToLaunchUnconnected) {
  // searches is how many hub searches start_with makes, boxes is the message boxes in the order
  // shown, and go_on is the value start_with must return.
  struct Case {
    const char* what;
    std::string ini;
    std::string answers;  // script lines
    std::string search_error;
    bool refuse_host;
    bool provider;
    int searches;
    std::vector<std::string> boxes;
    bool go_on;
  } cases[] = {
      {"join a session nobody hosts, launch anyway", "Mode=1\nTimeout=0x3\nSessionName=none\n", "", "", false, true, 3,
       {"Connection failed!", "Could not connect, launch anyway?"}, true},
      {"the same, declined", "Mode=1\nTimeout=2\nSessionName=none\n", "answer 1\nanswer 2\n", "", false, true, 2,
       {"Connection failed!", "Could not connect, launch anyway?"}, false},
      {"search error, retry declined", "Mode=1\nTimeout=5\nSessionName=x\n", "answer 2\n", "no route", false, true,
       1, {"Could not find host! Retry?", "Could not connect, launch anyway?"}, true},
      {"search error, retried", "Mode=1\nTimeout=2\nSessionName=x\n", "", "no route", false, true, 2,
       {"Could not find host! Retry?", "Could not find host! Retry?", "Connection failed!",
        "Could not connect, launch anyway?"},
       true},
      {"host refused", "Mode=0\nSessionName=x\n", "", "", true, true, 0,
       {"Connection failed!", "Could not connect, launch anyway?"}, true},
      {"no transport", "Mode=0\n", "", "", false, false, 0, {"Connection failed!", "Could not connect, launch anyway?"},
       true},
  };
  // Each case clears the boxes and sets the hub's failure switches first. With no scripted answer
  // left, a question is taken as yes, so case one launches unconnected after three searches for
  // Timeout=0x3. In case two, answer 2 to the launch question makes start_with return false.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    drive_with(c.answers);
    engine().message_boxes.clear();
    hub_.search_error = c.search_error;
    hub_.refuse_host = c.refuse_host;
    // Without a provider no search is made and the connection fails at once, as the no-transport
    // case expects.
    net::set_provider(c.provider ? hub_.provider() : nullptr);
    const int before = hub_.searches();
    EXPECT_EQ(start_with(c.ini), c.go_on);
    EXPECT_EQ(hub_.searches() - before, c.searches);
    EXPECT_EQ(boxes(), c.boxes);
    EXPECT_FALSE(net_state().connected);
  }
}

// The longest search there is, ended by Esc at the third attempt.
TEST_F(NetStartTest, EscEndsASearchForAHostNobodyRuns) {
  // The keyed input at step 3 ends the five-minute search after two searches; answer 1 closes the
  // failure box and answer 2 declines to launch, so start_with returns false.
  drive_with("3 key 1\nanswer 1\nanswer 2\n");
  const int before = hub_.searches();
  EXPECT_FALSE(start_with("Mode=1\nTimeout=2147483647\nSessionName=none\n"));
  EXPECT_EQ(hub_.searches() - before, 2);
  EXPECT_EQ(boxes(), (std::vector<std::string>{"Connection failed!", "Could not connect, launch anyway?"}));
}

TEST_F(NetStartTest, WithoutNetworkIniTheDialogIsShownAndNobodyToAnswerCancelsIt) {
  // Headless without a script: the dialog cannot be answered.
  EXPECT_TRUE(net::network_start(folder_.path()));
  // The unanswered dialog is cancelled, so only the launch question appears, and with no answer
  // scripted network_start goes on unconnected.
  EXPECT_EQ(boxes(), std::vector<std::string>{"Could not connect, launch anyway?"});
  EXPECT_FALSE(net_state().connected);
}

TEST_F(NetStartTest, DialogHostsANamedSessionOnceAConnectionIsChosen) {
  // Enter before a connection is chosen does nothing; Right chooses the
  // first connection; the name is edited and Enter hosts it.
  std::string script = "1 key 28 #13\n3 key 77\n";
  // Steps 5 to 68 each press key 14 once, 64 presses in all, before the name text is typed at step
  // 80.
  for (int k = 0; k < 64; ++k) script += std::to_string(5 + k) + " key 14\n";
  script += "80 text arena\n90 key 28 #13\n";
  drive_with(script);
  ASSERT_TRUE(net::connection_dialog());
  const net::DialogView& v = net::connection_dialog_view();
  // The first entry is the placeholder, so choosing a connection moves to the loopback entry.
  EXPECT_EQ(v.connections, (std::vector<std::string>{"<Select a network connection>", "Loopback (127.0.0.1)"}));
  EXPECT_EQ(v.name, "arena");
  EXPECT_TRUE(net_state().connected);
  EXPECT_TRUE(net_state().host);
  std::string error;
  // A fresh provider on the same hub sees exactly one session, the one the dialog hosted.
  auto sessions = hub_.provider()->find_sessions({}, 0, &error);
  ASSERT_EQ(sessions.size(), 1u);
  EXPECT_EQ(sessions[0].name, "arena");
}

TEST_F(NetStartTest, DialogRefreshesSessionsEveryThreeSecondsAndJoinsTheChosenOne) {
  const net::DialogLayout l = net::connection_dialog_layout();
  auto first = other_host("first");
  // At 30 steps a second the list is searched again after 90 steps; a
  // session that comes up after the first search is listed then, chosen
  // with Down and joined with a click.
  drive_with("1 key 77\n" + std::string("120 key 80\n") + click(125, l.join));
  std::unique_ptr<session::Provider> third_machine = hub_.provider();
  std::unique_ptr<session::Session> second;
  // The hook gets the running search count and hosts second on the first search, standing for a
  // session that comes up after the dialog's first search.
  hub_.on_search = [&](int searches) {
    std::string error;
    if (searches == 1) second = third_machine->host({"second", "x", session::kDefaultPort}, &error);
  };
  const bool joined = net::connection_dialog();
  // Cleared before the assertions, so the hook, which captures locals by reference, is not called
  // after they are gone.
  hub_.on_search = nullptr;
  ASSERT_TRUE(joined);
  ASSERT_TRUE(second);
  const net::DialogView& v = net::connection_dialog_view();
  EXPECT_EQ(v.searches, 2) << "one on choosing the connection, one 3 seconds later";
  EXPECT_EQ(v.sessions, (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(v.session, 1);
  EXPECT_TRUE(net_state().connected);
  EXPECT_FALSE(net_state().host);
  // Two players: the third machine that hosts second, and the engine that joined it.
  EXPECT_EQ(second->players().size(), 2u) << "joined the second session";
}

TEST_F(NetStartTest, DialogFailuresKeepItOpenUntilCancelled) {
  const net::DialogLayout l = net::connection_dialog_layout();
  auto host = other_host("lan");
  hub_.refuse_host = true;
  hub_.refuse_join = true;
  // A connection is chosen at step 1, hosting is tried with Enter at step 3, joining with a click
  // at steps 6 and 7, and the key at step 10 closes the dialog; both refusals show their box and
  // keep the dialog open.
  drive_with("1 key 77\n3 key 28 #13\n" + click(6, l.join) + "10 key 1\n");
  EXPECT_FALSE(net::connection_dialog());
  EXPECT_EQ(boxes(), (std::vector<std::string>{"Could not host session!", "Could not join session!"}));
  EXPECT_FALSE(net_state().connected);
  // A second run with only a Cancel click also returns false.
  drive_with(click(2, l.cancel));
  EXPECT_FALSE(net::connection_dialog()) << "the Cancel button";
}

}  // namespace
}  // namespace vexor::test
