/*
 * Adapts the Provider interface to the ENet session code: listing connections and searching go to
 * the discovery functions, while hosting and joining start ENet sessions with the timing copied at
 * construction. end_without_goodbye hands over to drop_enet_session, which acts only on ENet
 * sessions.
 */
#include "platform/session/enet_provider.h"

#include "platform/session/discovery.h"
#include "platform/session/enet_session.h"

namespace vexor::session {
namespace {

class EnetProvider final : public Provider {
 public:
  explicit EnetProvider(const EnetTiming& timing) : timing_(timing) {}
  std::vector<Connection> connections() override { return list_connections(); }
  std::vector<SessionInfo> find_sessions(const SearchTarget& target, int wait_ms, std::string* error) override {
    return search_sessions(target, wait_ms, error);
  }
  std::unique_ptr<Session> host(const HostOptions& options, std::string* error) override {
    return start_enet_host(options, timing_, error);
  }
  std::unique_ptr<Session> join(const JoinOptions& options, std::string* error) override {
    return start_enet_join(options, timing_, error);
  }

 private:
  // Held by value, so the caller's EnetTiming need not outlive the provider.
  EnetTiming timing_;
};

}  // namespace

std::unique_ptr<Provider> make_enet_provider(const EnetTiming& timing) {
  return std::make_unique<EnetProvider>(timing);
}

bool end_without_goodbye(Session& session) { return drop_enet_session(session); }

}  // namespace vexor::session
