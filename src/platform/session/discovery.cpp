/*
 * Finds sessions and answers for them over IPv4 UDP. search_sessions sends one encoded question
 * either to a resolved host or, with no address, to the limited broadcast address plus each
 * interface broadcast address from list_connections. It repeats the question in rounds until the
 * wait ends, decoding answers as they arrive. DiscoveryResponder owns a bound non-blocking socket
 * and answers only when its owner calls answer_waiting. Both sides rely on the same wire helpers
 * for the question and answer formats.
 */
#include "platform/session/discovery.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "platform/session/control_wire.h"

namespace vexor::session {
namespace {

// Time between rounds of questions: with wait_ms 1000, rounds go out at about 0, 250, 500, 750 and
// 1000 ms.
constexpr int kAskAgainMs = 250;
// A flood of questions must not hold up the session that answers them: the
// rest wait for the next call, or are dropped by the socket.
constexpr int kMaxAnswersPerCall = 64;

std::string ip_text(in_addr a) {
  char text[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &a, text, sizeof text);
  return text;
}

// A dotted IPv4 literal is used as is; otherwise the resolver is asked for an IPv4 datagram
// address and only its first result is kept.
bool resolve(const std::string& address, in_addr* out) {
  if (inet_pton(AF_INET, address.c_str(), out) == 1) return true;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_DGRAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(address.c_str(), nullptr, &hints, &found) != 0 || !found) return false;
  *out = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr;
  freeaddrinfo(found);
  return true;
}

class UdpSocket {
 public:
  // SO_BROADCAST lets sendto reach broadcast destinations; if socket fails, fd_ stays negative and
  // callers must check fd().
  UdpSocket() : fd_(socket(AF_INET, SOCK_DGRAM, 0)) {
    int on = 1;
    if (fd_ >= 0) setsockopt(fd_, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
  }
  ~UdpSocket() {
    if (fd_ >= 0) close(fd_);
  }
  // Not copyable, so the descriptor is closed exactly once.
  UdpSocket(const UdpSocket&) = delete;
  UdpSocket& operator=(const UdpSocket&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

void set_error(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

}  // namespace

std::vector<Connection> list_connections() {
  std::vector<Connection> out;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return out;
  for (ifaddrs* i = list; i; i = i->ifa_next) {
    // Skips entries with no address, non-IPv4 addresses and interfaces that are down.
    if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET || !(i->ifa_flags & IFF_UP)) continue;
    Connection c;
    std::string ip = ip_text(reinterpret_cast<sockaddr_in*>(i->ifa_addr)->sin_addr);
    c.label = std::string("UDP/IP on ") + i->ifa_name + " (" + ip + ")";
    // broadcast_address stays empty for loopback and non-broadcast interfaces, and search_sessions
    // skips empty ones.
    if ((i->ifa_flags & IFF_BROADCAST) && !(i->ifa_flags & IFF_LOOPBACK) && i->ifa_broadaddr)
      c.broadcast_address = ip_text(reinterpret_cast<sockaddr_in*>(i->ifa_broadaddr)->sin_addr);
    out.push_back(std::move(c));
  }
  freeifaddrs(list);
  return out;
}

std::vector<SessionInfo> search_sessions(const SearchTarget& target, int wait_ms, std::string* error) {
  std::vector<SessionInfo> found;
  // A port of 0 means the default port.
  uint16_t port = target.port ? target.port : kDefaultPort;
  std::vector<in_addr> destinations;
  if (target.address.empty()) {
    // With no address given, the limited broadcast is sent as well as each interface's own
    // broadcast address.
    destinations.push_back(in_addr{htonl(INADDR_BROADCAST)});
    for (const Connection& c : list_connections()) {
      in_addr a{};
      if (!c.broadcast_address.empty() && inet_pton(AF_INET, c.broadcast_address.c_str(), &a) == 1)
        destinations.push_back(a);
    }
  } else {
    in_addr a{};
    if (!resolve(target.address, &a)) {
      set_error(error, "Unknown host address " + target.address);
      return found;
    }
    destinations.push_back(a);
  }
  UdpSocket sock;
  if (sock.fd() < 0) {
    set_error(error, std::string("Could not open a UDP socket: ") + std::strerror(errno));
    return found;
  }
  // Encoded once; every round resends the same bytes to every destination, and send failures are
  // ignored.
  const std::vector<uint8_t> query = wire::encode_query();
  auto ask = [&] {
    for (in_addr a : destinations) {
      sockaddr_in to{};
      to.sin_family = AF_INET;
      to.sin_port = htons(port);
      to.sin_addr = a;
      sendto(sock.fd(), query.data(), query.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    }
  };
  using Clock = std::chrono::steady_clock;
  const Clock::time_point end = Clock::now() + std::chrono::milliseconds(wait_ms);
  Clock::time_point next_ask = Clock::now();
  for (;;) {
    Clock::time_point now = Clock::now();
    if (now >= next_ask) {
      ask();
      next_ask = now + std::chrono::milliseconds(kAskAgainMs);
    }
    if (now >= end) break;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(std::min(end, next_ask) - now).count();
    pollfd p{sock.fd(), POLLIN, 0};
    // duration_cast rounds down, so the extra millisecond keeps poll from waking just short of the
    // deadline or next round and looping without sleeping.
    if (poll(&p, 1, static_cast<int>(left) + 1) <= 0) continue;
    uint8_t buffer[512];
    sockaddr_in from{};
    socklen_t from_size = sizeof from;
    ssize_t n = recvfrom(sock.fd(), buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &from_size);
    if (n <= 0) continue;
    std::optional<wire::Answer> answer = wire::decode_answer({buffer, static_cast<size_t>(n)});
    if (!answer) continue;
    // The address comes from the datagram's sender, while the port is the one the answer
    // announces.
    SessionInfo info{answer->name, ip_text(from.sin_addr), answer->port, answer->players};
    bool known = false;
    // Repeated rounds bring repeated answers; they are matched by sender address plus announced
    // port, not by name.
    for (const SessionInfo& s : found) known |= s.address == info.address && s.port == info.port;
    if (!known) found.push_back(std::move(info));
  }
  return found;
}

std::unique_ptr<DiscoveryResponder> DiscoveryResponder::open(uint16_t port) {
  // Non-blocking, so answer_waiting stops once the queue is empty instead of waiting.
  const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return nullptr;
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_port = htons(port);
  at.sin_addr.s_addr = htonl(INADDR_ANY);
  // bind fails while another socket holds the port; the descriptor is closed before null is
  // returned.
  if (bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0) {
    close(fd);
    return nullptr;
  }
  return std::unique_ptr<DiscoveryResponder>(new DiscoveryResponder(fd));
}

DiscoveryResponder::~DiscoveryResponder() { close(fd_); }

void DiscoveryResponder::answer_waiting(const wire::Answer& answer) {
  std::vector<uint8_t> reply;
  // Reads until recvfrom reports an empty queue or the cap is reached; an interrupted read uses up
  // one of the attempts.
  for (int read = 0; read < kMaxAnswersPerCall; ++read) {
    // A longer datagram is cut to 64 bytes, so is_query sees only its start.
    uint8_t buffer[64];
    sockaddr_in from{};
    socklen_t from_size = sizeof from;
    const ssize_t n = recvfrom(fd_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &from_size);
    if (n < 0 && errno != EINTR) return;
    if (n < 0 || !wire::is_query({buffer, static_cast<size_t>(n)})) continue;
    // The answer is encoded only when the first question is found, then reused for the rest.
    if (reply.empty()) reply = wire::encode_answer(answer);
    sendto(fd_, reply.data(), reply.size(), 0, reinterpret_cast<sockaddr*>(&from), from_size);
  }
}

}  // namespace vexor::session
