// An in-memory stand-in for the session transport: one hub per test holds
// named sessions whose players exchange broadcasts inside the process. Each
// provider the hub hands out is one machine; a session destroyed leaves,
// and the others hear it. The hub can also drop the
// host (the lowest remaining player gets the host-migration notice), hand a
// player raw bytes, and refuse to host, join or search.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/session/session.h"

namespace vexor::test {

class FakeHub {
 public:
  // A machine on the hub, listing these connections.
  std::unique_ptr<session::Provider> provider(std::vector<std::string> connections = {"Loopback (127.0.0.1)"});

  // What a test makes fail.
  bool refuse_host = false;
  bool refuse_join = false;
  std::string search_error;  // given by every search while not empty
  // Called after every search with the number of searches so far, outside
  // the hub's lock (it may host or join).
  std::function<void(int)> on_search;

  // Searches made so far, and where they looked.
  int searches() const;
  std::vector<std::string> search_addresses() const;

  // The host of `session` leaves: the others hear it left, and the lowest
  // numbered of them becomes the host.
  void drop_host(const std::string& session);
  // Delivers `bytes` to player `to` as if `from` had broadcast them.
  void inject(session::PlayerId to, session::PlayerId from, std::vector<uint8_t> bytes);
  // Every player message each player has broadcast, in order.
  std::vector<std::vector<uint8_t>> sent_by(session::PlayerId player) const;
  std::vector<session::Delivery> deliveries_of(session::PlayerId player) const;

  struct PlayerState;
  struct SessionState;

 private:
  friend class FakeProvider;
  friend class FakeSession;
  mutable std::mutex lock_;
  std::condition_variable arrived_;
  std::map<std::string, std::shared_ptr<SessionState>> sessions_;
  session::PlayerId next_player_ = 1;
  int searches_ = 0;
  std::vector<std::string> search_addresses_;
  std::map<session::PlayerId, std::vector<std::vector<uint8_t>>> sent_;
  std::map<session::PlayerId, std::vector<session::Delivery>> deliveries_;
};

struct FakeHub::PlayerState {
  session::PlayerId id = 0;
  std::string name;
  std::deque<session::Message> inbox;
  bool woken = false;
  bool gone = false;
};

struct FakeHub::SessionState {
  std::string name;
  session::PlayerId host = 0;
  std::vector<std::shared_ptr<PlayerState>> players;
};

}  // namespace vexor::test
