// A bare ENet endpoint on 127.0.0.1 for tests that must send what no
// session would: it connects to a session or lets one connect to it, and
// passes bytes on the channel it is told. Only its source sees ENet.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace vexor::test {

class RawEnetPeer {
 public:
  struct Packet {
    uint8_t channel = 0;
    std::vector<uint8_t> bytes;
  };
  // Connects to a session listening on `port`; null when none answers.
  static std::unique_ptr<RawEnetPeer> connect_to(uint16_t port, int timeout_ms);
  // Listens on `port` for one session to connect.
  static std::unique_ptr<RawEnetPeer> listen_on(uint16_t port);
  ~RawEnetPeer();
  RawEnetPeer(const RawEnetPeer&) = delete;
  RawEnetPeer& operator=(const RawEnetPeer&) = delete;

  // Services the endpoint until a packet comes or the time runs out.
  std::optional<Packet> next_packet(int timeout_ms);
  // Reliable, to the one connected peer.
  void send(uint8_t channel, std::span<const uint8_t> bytes);
  // Services for `ms` and says whether the connection is still open.
  bool still_connected(int ms);
  // The port the connected peer sends from (a session's own endpoint).
  uint16_t peer_port() const;

 private:
  struct State;
  explicit RawEnetPeer(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace vexor::test
