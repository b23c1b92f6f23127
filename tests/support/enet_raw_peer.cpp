/*
 * Wraps one ENet host and at most one tracked peer in a private State, so the header needs no ENet
 * types. Both factories create the host; connect_to also pumps events until the connection opens.
 * A peer of listen_on appears only once a later next_packet or still_connected call services its
 * connect event. Every method goes through State::service, which handles one event per call and
 * keeps peer and open current.
 */
#include "support/enet_raw_peer.h"

#include <enet/enet.h>

#include <chrono>

namespace vexor::test {

struct RawEnetPeer::State {
  ENetHost* endpoint = nullptr;
  ENetPeer* peer = nullptr;
  bool open = false;
  ~State() {
    // Destroying the host also frees its peers, so a factory that gives up just returns null and
    // the dropped State cleans up.
    if (endpoint) enet_host_destroy(endpoint);
  }
  // One event, or none within `ms`.
  std::optional<Packet> service(int ms) {
    ENetEvent event;
    if (enet_host_service(endpoint, &event, static_cast<enet_uint32>(ms)) <= 0) return std::nullopt;
    switch (event.type) {
      case ENET_EVENT_TYPE_CONNECT:
        peer = event.peer;
        open = true;
        break;
      case ENET_EVENT_TYPE_DISCONNECT: open = false; break;
      case ENET_EVENT_TYPE_RECEIVE: {
        // The bytes are copied out so the ENet packet can be destroyed at once.
        Packet p{event.channelID, {event.packet->data, event.packet->data + event.packet->dataLength}};
        enet_packet_destroy(event.packet);
        return p;
      }
      case ENET_EVENT_TYPE_NONE: break;
    }
    return std::nullopt;
  }
};

namespace {
using Clock = std::chrono::steady_clock;
constexpr size_t kChannels = 3;
}  // namespace

RawEnetPeer::RawEnetPeer(std::unique_ptr<State> state) : state_(std::move(state)) {}
RawEnetPeer::~RawEnetPeer() = default;

std::unique_ptr<RawEnetPeer> RawEnetPeer::connect_to(uint16_t port, int timeout_ms) {
  enet_initialize();
  auto state = std::make_unique<State>();
  state->endpoint = enet_host_create(nullptr, 1, kChannels, 0, 0);
  if (!state->endpoint) return nullptr;
  ENetAddress address{};
  enet_address_set_host(&address, "127.0.0.1");
  address.port = port;
  if (!enet_host_connect(state->endpoint, &address, kChannels, 0)) return nullptr;
  Clock::time_point end = Clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!state->open && Clock::now() < end) state->service(10);
  if (!state->open) return nullptr;
  return std::unique_ptr<RawEnetPeer>(new RawEnetPeer(std::move(state)));
}

std::unique_ptr<RawEnetPeer> RawEnetPeer::listen_on(uint16_t port) {
  enet_initialize();
  auto state = std::make_unique<State>();
  ENetAddress address{ENET_HOST_ANY, port};
  state->endpoint = enet_host_create(&address, 4, kChannels, 0, 0);
  if (!state->endpoint) return nullptr;
  return std::unique_ptr<RawEnetPeer>(new RawEnetPeer(std::move(state)));
}

std::optional<RawEnetPeer::Packet> RawEnetPeer::next_packet(int timeout_ms) {
  Clock::time_point end = Clock::now() + std::chrono::milliseconds(timeout_ms);
  while (Clock::now() < end)
    if (std::optional<Packet> p = state_->service(5)) return p;
  return std::nullopt;
}

void RawEnetPeer::send(uint8_t channel, std::span<const uint8_t> bytes) {
  if (!state_->peer) return;
  ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
  if (enet_peer_send(state_->peer, channel, packet) < 0) enet_packet_destroy(packet);
  // Flushing sends the packet now instead of at the next service call.
  enet_host_flush(state_->endpoint);
}

uint16_t RawEnetPeer::peer_port() const { return state_->peer ? state_->peer->address.port : 0; }

bool RawEnetPeer::still_connected(int ms) {
  Clock::time_point end = Clock::now() + std::chrono::milliseconds(ms);
  while (Clock::now() < end) state_->service(5);
  return state_->open;
}

}  // namespace vexor::test
