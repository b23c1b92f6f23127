// A whole stream of what other machines send to one session endpoint, as
// ENet hands it over: connections, packets on each channel, departures and
// the passing of time, driven through the session's own event handling
// without a socket. Whatever the session takes in for the game is then
// dispatched as the receive thread does it, into a project whose elements
// take part with every group.
//
// Input: byte 0 bit 0 chooses hosting (else joining, the host on peer 0),
// then events of four header bytes: the kind, the peer (low 3 bits) and an
// address or channel (the rest), and a 16-bit length of the bytes that follow.
#include "core/net_state.h"
#include "fuzz_support.h"
#include "net/session_link.h"
#include "platform/fs/byte_order.h"
#include "platform/session/enet_session.h"

using namespace vexor;
using namespace vexor::session;

namespace {

constexpr int32_t kKey = 0x4B45;
enum Kind : uint8_t { kConnect, kPacket, kLeave, kWait, kTake, kKindCount };

void set_up_project() {
  net_state_reset();
  NetState& n = net_state();
  n.connected = true;
  n.session_key = kKey;
  n.last_element = 9;
  for (int i = 0; i < 10; ++i) {
    n.sync_flags[i] = i == 4 ? 0xCC : 0x7F3 >> (i % 3);
    n.owners[i] = i % 4;
  }
  for (int k = 0; k < 40; ++k) n.shared.push_back({(k % 4) << 16 | k, 0});
}

// Hands every message the session took in to the game.
void take_all(Session& s) {
  Message m;
  while (s.receive(&m, 0)) net::dispatch(m);
}

void check_bounds(const EnetPacketDriver& driver) {
  const SessionHoldings h = driver.holdings();
  fuzz::check(h.strangers <= 32, "connections that are not players stay within their limit");
  fuzz::check(h.held_hellos <= h.strangers, "only strangers have hellos held");
  fuzz::check(h.roster <= static_cast<size_t>(kMaxPlayers), "the roster holds at most the player limit");
  fuzz::check(h.inbox_bytes <= 4 * 1024 * 1024, "the inbox keeps its bound");
  fuzz::check(net::tracked_players() <= 2 * static_cast<size_t>(kMaxPlayers), "sender ids kept stay bounded");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::init_engine();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return -1;
  net::close_session();
  set_up_project();
  const bool hosting = (data[0] & 1) != 0;
  EnetPacketDriver driver(hosting);
  size_t at = 1;
  while (at + 4 <= size) {
    const uint8_t kind = data[at] % kKindCount;
    const int peer = data[at + 1] & 7;
    const uint8_t extra = data[at + 1] >> 3;
    const size_t length = std::min<size_t>(load_le16(data + at + 2), size - at - 4);
    const std::span<const uint8_t> bytes(data + at + 4, length);
    at += 4 + length;
    switch (kind) {
      case kConnect: driver.connect(peer, 0x0100007F + (static_cast<uint32_t>(extra) << 24)); break;
      case kPacket: {
        // Game messages are given this project's key half the time; a host
        // relays them after the sender's id.
        std::vector<uint8_t> packet(bytes.begin(), bytes.end());
        const size_t key_at = hosting ? 0 : 4;
        if ((extra & 0x10) && packet.size() >= key_at + 4) store_le32(packet.data() + key_at, kKey);
        driver.receive(peer, extra & 3, packet);
        break;
      }
      case kLeave: driver.disconnect(peer, extra); break;
      case kWait: driver.advance(static_cast<int>(length + extra) * 50); break;
      case kTake: take_all(driver.session()); break;
    }
    check_bounds(driver);
  }
  take_all(driver.session());
  check_bounds(driver);

  const NetState& n = net_state();
  fuzz::check(n.texts.size() <= kTextQueueBytes, "the text queue keeps its bound");
  for (size_t k = 0; k + 4 < n.texts.size();) {
    fuzz::check(load_le32(n.texts.data() + k) != 0, "no text with mask 0 is queued");
    k += 4;
    while (k < n.texts.size() && n.texts[k] != 0) ++k;
    ++k;
  }
  for (int i = 10; i < kMaxElements; ++i) fuzz::check(n.slots[i][0] == kSlotEmpty, "no slot past the project is written");
  return 0;
}
