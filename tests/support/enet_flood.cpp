#include "support/enet_flood.h"

#include <enet/enet.h>

#include <chrono>
#include <vector>

#include "platform/session/control_wire.h"

namespace vexor::test {

FloodResult run_flood(const FloodPlan& plan, const std::atomic<bool>* stop) {
  enet_initialize();
  FloodResult result;
  ENetHost* endpoint = enet_host_create(nullptr, plan.at_once, 3, 0, 0);
  if (!endpoint) return result;
  ENetAddress target{};
  enet_address_set_host(&target, "127.0.0.1");
  target.port = plan.port;
  const std::vector<uint8_t> hello = session::wire::encode_hello({0, "flood"});
  std::vector<ENetPeer*> open;
  size_t attempts = 0;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(plan.ms);
  // attempts counts connect calls, not accepted connections; once it reaches max_connects, no
  // freed slot is refilled.
  while (std::chrono::steady_clock::now() < end && !(stop && stop->load())) {
    // Every free place of the endpoint tries a connection, within the limit.
    while (attempts < plan.max_connects && enet_host_connect(endpoint, &target, 3, 0)) ++attempts;
    if (plan.hellos)
      for (ENetPeer* peer : open) {
        if (result.hellos >= plan.max_hellos) break;
        ENetPacket* packet = enet_packet_create(hello.data(), hello.size(), ENET_PACKET_FLAG_RELIABLE);
        if (enet_peer_send(peer, 0, packet) < 0) enet_packet_destroy(packet);
        else ++result.hellos;
      }
    ENetEvent event;
    int got = enet_host_service(endpoint, &event, 2);
    while (got > 0) {
      if (event.type == ENET_EVENT_TYPE_CONNECT) {
        ++result.connects;
        open.push_back(event.peer);
      } else if (event.type == ENET_EVENT_TYPE_DISCONNECT) {
        std::erase(open, event.peer);
        // A disconnect whose data is 0 still leaves the open list but is not counted in closed.
        if (event.data != 0) ++result.closed;
      } else if (event.type == ENET_EVENT_TYPE_RECEIVE) {
        enet_packet_destroy(event.packet);
      }
      got = enet_host_check_events(endpoint, &event);
    }
  }
  enet_host_destroy(endpoint);
  return result;
}

}  // namespace vexor::test
