/*
 * Implements the NetTest fixture. SetUp registers the fake hub as the network provider. TearDown
 * and reset close any open session and zero the step counter and the network start countdown, so
 * no test sees another's values. host_here puts the engine into the hub session, peer adds a
 * machine the test drives, and wait_for polls for the receive thread's work.
 */
#include "net/net_fixture.h"

#include <chrono>
#include <thread>

#include "core/net_state.h"
#include "core/run_state.h"
#include "net/session_link.h"
#include "world/project_loader.h"

namespace vexor::test {

namespace {
constexpr char kSession[] = "game";
}

void NetTest::SetUp() {
  BuiltinTest::SetUp();
  net::set_provider(hub_.provider());
}

void NetTest::TearDown() {
  net::close_session();
  net::set_provider(nullptr);
  loader_state().network_start_countdown = 0;
  run_state().step_counter = 0;
  BuiltinTest::TearDown();
}

void NetTest::reset() {
  net::close_session();
  BuiltinTest::reset();
  net_state_reset();
  run_state().step_counter = 0;
  loader_state().network_start_countdown = 0;
}

void NetTest::host_here(bool host) {
  std::string error;
  std::unique_ptr<session::Session> s;
  if (host) {
    s = net::provider()->host({kSession, "here", session::kDefaultPort}, &error);
  } else {
    s = net::provider()->join({{kSession, "127.0.0.1", session::kDefaultPort, 1}, "here"}, &error);
  }
  ASSERT_TRUE(s) << error;
  net::open_session(std::move(s), host);
}

std::unique_ptr<session::Session> NetTest::peer() {
  auto provider = hub_.provider();
  std::string error;
  // Joining first and hosting only when that fails lets peer work both before and after the engine
  // has hosted, always under the same session name and port.
  auto s = provider->join({{kSession, "127.0.0.1", session::kDefaultPort, 1}, "there"}, &error);
  if (!s) s = provider->host({kSession, "there", session::kDefaultPort}, &error);
  return s;
}

bool NetTest::wait_for(const std::function<bool()>& done) {
  // 400 tries 5 ms apart bound the wait at about two seconds; the check after the loop catches a
  // condition that came true during the last sleep.
  for (int i = 0; i < 400; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return done();
}

}  // namespace vexor::test
