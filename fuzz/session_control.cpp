// The network session's own messages as another machine may send them:
// hellos, rosters, discovery answers and relayed player messages.
#include <algorithm>

#include "fuzz_support.h"
#include "platform/session/control_wire.h"

using namespace vexor;
using namespace vexor::session;

namespace {

// Every message has one encoding, so whatever decodes must encode back to
// the very bytes it came from; anything else means bytes were skipped or
// read twice.
template <typename T, typename Encode>
void check_round_trip(const std::optional<T>& decoded, Encode encode, std::span<const uint8_t> in,
                      const char* what) {
  if (!decoded) return;
  std::vector<uint8_t> again = encode(*decoded);
  fuzz::check(std::equal(again.begin(), again.end(), in.begin(), in.end()), what);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> in(data, size);
  check_round_trip(wire::decode_hello(in), wire::encode_hello, in, "a hello reads back to its bytes");
  std::optional<wire::Roster> roster = wire::decode_roster(in);
  check_round_trip(roster, wire::encode_roster, in, "a roster reads back to its bytes");
  if (roster) {
    fuzz::check(roster->players.size() <= static_cast<size_t>(kMaxPlayers), "a roster holds at most the player limit");
    for (const wire::RosterEntry& e : roster->players)
      fuzz::check(e.name.size() <= wire::kMaxNameBytes, "a roster name is within the name limit");
  }
  check_round_trip(wire::decode_answer(in), wire::encode_answer, in, "an answer reads back to its bytes");
  std::optional<wire::Relayed> relayed = wire::decode_relayed(in);
  if (relayed) {
    fuzz::check(relayed->payload.size() <= kMaxMessageBytes, "a relayed message is within the message limit");
    fuzz::check(relayed->payload.data() == data + 4 && relayed->payload.size() == size - 4,
                "a relayed message is the bytes after its sender");
  }
  return 0;
}
