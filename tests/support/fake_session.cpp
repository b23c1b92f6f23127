/*
 * Implements the session interfaces over a FakeHub held by pointer. FakeProvider creates, finds
 * and joins sessions in the hub's map, and each FakeSession is one player's view of a shared
 * SessionState. All state lives in the hub, and every access takes its single mutex; messages go
 * into per-player inbox queues. The one condition variable is notified after the lock is released,
 * so waiting receivers recheck their own inbox. Players are marked gone rather than removed, which
 * keeps ids and join order stable for drop_host.
 */
#include "support/fake_session.h"

#include <algorithm>
#include <chrono>

namespace vexor::test {

using session::Message;
using session::MessageKind;
using session::PlayerId;

class FakeSession : public session::Session {
 public:
  FakeSession(FakeHub* hub, std::shared_ptr<FakeHub::SessionState> s, std::shared_ptr<FakeHub::PlayerState> me)
      : hub_(hub), s_(std::move(s)), me_(std::move(me)) {}
  // Leaving says goodbye: the others hear that this player left.
  ~FakeSession() override {
    {
      std::lock_guard<std::mutex> hold(hub_->lock_);
      // The player is marked, not removed, so it skips its own notice below while its entry, and
      // the session's name in the hub, stay.
      me_->gone = true;
      for (const auto& p : s_->players)
        if (!p->gone) p->inbox.push_back({MessageKind::kPlayerLeft, me_->id, {}});
    }
    hub_->arrived_.notify_all();
  }

  bool is_host() const override {
    std::lock_guard<std::mutex> hold(hub_->lock_);
    return s_->host == me_->id;
  }
  PlayerId local_player() const override { return me_->id; }
  PlayerId host_player() const override {
    std::lock_guard<std::mutex> hold(hub_->lock_);
    return s_->host;
  }
  std::vector<session::Player> players() const override {
    std::lock_guard<std::mutex> hold(hub_->lock_);
    std::vector<session::Player> out;
    for (const auto& p : s_->players)
      if (!p->gone) out.push_back({p->id, p->name});
    return out;
  }
  bool broadcast(std::span<const uint8_t> bytes, session::Delivery how) override {
    if (bytes.size() > session::kMaxMessageBytes) return false;
    {
      std::lock_guard<std::mutex> hold(hub_->lock_);
      if (me_->gone) return false;
      // The record is kept per sender id even though the sender's own inbox gets nothing.
      hub_->sent_[me_->id].emplace_back(bytes.begin(), bytes.end());
      hub_->deliveries_[me_->id].push_back(how);
      for (const auto& p : s_->players)
        if (p != me_ && !p->gone) p->inbox.push_back({MessageKind::kPlayer, me_->id, {bytes.begin(), bytes.end()}});
    }
    hub_->arrived_.notify_all();
    return true;
  }
  bool receive(Message* out, int timeout_ms) override {
    std::unique_lock<std::mutex> hold(hub_->lock_);
    // All players share one condition variable, so the predicate filters wakeups meant for others;
    // a timeout with nothing queued returns false.
    hub_->arrived_.wait_for(hold, std::chrono::milliseconds(timeout_ms), [this] { return me_->woken || !me_->inbox.empty(); });
    // A pending wake wins over queued messages and is used up, so the next receive sees the inbox
    // again.
    if (me_->woken) {
      me_->woken = false;
      return false;
    }
    if (me_->inbox.empty()) return false;
    *out = std::move(me_->inbox.front());
    me_->inbox.pop_front();
    return true;
  }
  void wake() override {
    {
      std::lock_guard<std::mutex> hold(hub_->lock_);
      me_->woken = true;
    }
    hub_->arrived_.notify_all();
  }

 private:
  FakeHub* hub_;
  std::shared_ptr<FakeHub::SessionState> s_;
  std::shared_ptr<FakeHub::PlayerState> me_;
};

class FakeProvider : public session::Provider {
 public:
  FakeProvider(FakeHub* hub, std::vector<std::string> connections) : hub_(hub), connections_(std::move(connections)) {}

  std::vector<session::Connection> connections() override {
    std::vector<session::Connection> out;
    for (const std::string& c : connections_) out.push_back({c, "127.255.255.255"});
    return out;
  }
  std::vector<session::SessionInfo> find_sessions(const session::SearchTarget& target, int, std::string* error) override {
    std::vector<session::SessionInfo> out = search(target, error);
    // The callback runs after search has released the lock, so it can host or join through the
    // hub; searches() takes the lock again for the count.
    if (hub_->on_search) hub_->on_search(hub_->searches());
    return out;
  }
  std::vector<session::SessionInfo> search(const session::SearchTarget& target, std::string* error) {
    std::lock_guard<std::mutex> hold(hub_->lock_);
    ++hub_->searches_;
    hub_->search_addresses_.push_back(target.address);
    if (!hub_->search_error.empty()) {
      *error = hub_->search_error;
      return {};
    }
    std::vector<session::SessionInfo> out;
    for (const auto& [name, s] : hub_->sessions_) {
      // Sessions whose players are all gone are left out of the results, though their names stay
      // in the map.
      int count = static_cast<int>(std::count_if(s->players.begin(), s->players.end(), [](const auto& p) { return !p->gone; }));
      if (count > 0) out.push_back({name, "127.0.0.1", target.port, count});
    }
    return out;
  }
  std::unique_ptr<session::Session> host(const session::HostOptions& o, std::string* error) override {
    std::lock_guard<std::mutex> hold(hub_->lock_);
    // A name stays taken after all of its players leave, because the map entry is kept.
    if (hub_->refuse_host || hub_->sessions_.count(o.session_name)) {
      *error = "refused";
      return nullptr;
    }
    auto s = std::make_shared<FakeHub::SessionState>();
    s->name = o.session_name;
    auto me = add_player(*s, o.player_name);
    s->host = me->id;
    hub_->sessions_[o.session_name] = s;
    return std::make_unique<FakeSession>(hub_, s, me);
  }
  std::unique_ptr<session::Session> join(const session::JoinOptions& o, std::string* error) override {
    std::lock_guard<std::mutex> hold(hub_->lock_);
    auto it = hub_->sessions_.find(o.session.name);
    if (hub_->refuse_join || it == hub_->sessions_.end()) {
      *error = "refused";
      return nullptr;
    }
    auto me = add_player(*it->second, o.player_name);
    // The joiner itself gets no joined notice for its own arrival.
    for (const auto& p : it->second->players)
      if (p != me && !p->gone) p->inbox.push_back({MessageKind::kPlayerJoined, me->id, {}});
    return std::make_unique<FakeSession>(hub_, it->second, me);
  }

 private:
  std::shared_ptr<FakeHub::PlayerState> add_player(FakeHub::SessionState& s, const std::string& name) {
    auto p = std::make_shared<FakeHub::PlayerState>();
    // Ids come from one counter across all sessions, starting at 1, so 0 is free to mean no host;
    // callers hold the hub lock.
    p->id = hub_->next_player_++;
    p->name = name;
    s.players.push_back(p);
    return p;
  }
  FakeHub* hub_;
  std::vector<std::string> connections_;
};

std::unique_ptr<session::Provider> FakeHub::provider(std::vector<std::string> connections) {
  return std::make_unique<FakeProvider>(this, std::move(connections));
}

int FakeHub::searches() const {
  std::lock_guard<std::mutex> hold(lock_);
  return searches_;
}

std::vector<std::string> FakeHub::search_addresses() const {
  std::lock_guard<std::mutex> hold(lock_);
  return search_addresses_;
}

void FakeHub::drop_host(const std::string& name) {
  {
    std::lock_guard<std::mutex> hold(lock_);
    auto it = sessions_.find(name);
    if (it == sessions_.end()) return;
    SessionState& s = *it->second;
    PlayerId gone = s.host;
    // Host 0 marks that nobody has been picked yet; the first live player in join order, which has
    // the lowest id, takes it. With players 1 (host), 2 and 3, player 1 is marked gone, 2 hears it
    // left and then that it is host, and 3 hears only that 1 left.
    s.host = 0;
    for (const auto& p : s.players) {
      if (p->id == gone) p->gone = true;
      if (p->gone) continue;
      p->inbox.push_back({MessageKind::kPlayerLeft, gone, {}});
      if (s.host == 0) {
        s.host = p->id;
        p->inbox.push_back({MessageKind::kHostMigrated, p->id, {}});
      }
    }
  }
  arrived_.notify_all();
}

void FakeHub::inject(PlayerId to, PlayerId from, std::vector<uint8_t> bytes) {
  {
    std::lock_guard<std::mutex> hold(lock_);
    // Ids are unique across sessions, so at most one player matches and the bytes are moved only
    // once.
    for (const auto& [name, s] : sessions_)
      for (const auto& p : s->players)
        if (p->id == to) p->inbox.push_back({MessageKind::kPlayer, from, std::move(bytes)});
  }
  arrived_.notify_all();
}

std::vector<std::vector<uint8_t>> FakeHub::sent_by(PlayerId player) const {
  std::lock_guard<std::mutex> hold(lock_);
  auto it = sent_.find(player);
  // Returns a copy so the caller can read it without the lock; an unknown player gives an empty
  // list.
  return it == sent_.end() ? std::vector<std::vector<uint8_t>>{} : it->second;
}

std::vector<session::Delivery> FakeHub::deliveries_of(PlayerId player) const {
  std::lock_guard<std::mutex> hold(lock_);
  auto it = deliveries_.find(player);
  return it == deliveries_.end() ? std::vector<session::Delivery>{} : it->second;
}

}  // namespace vexor::test
