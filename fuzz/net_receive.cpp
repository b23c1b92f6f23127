// The receive path of a network game: whatever another machine sends is
// dispatched as the receive thread does it, into a project whose elements
// take part with every group. The first byte picks the message kind, the
// rest are the bytes; game messages are given this project's key so that
// the records and the shared-variable part are reached.
#include "fuzz_support.h"
#include "core/net_state.h"
#include "net/session_link.h"
#include "platform/fs/byte_order.h"

using namespace vexor;

namespace {
constexpr int32_t kKey = 0x4B45;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::init_engine();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return -1;
  net_state_reset();
  NetState& n = net_state();
  n.connected = true;
  n.session_key = kKey;
  n.last_element = 9;
  for (int i = 0; i < 10; ++i) n.sync_flags[i] = i == 4 ? 0xCC : 0x7F3 >> (i % 3);
  for (int k = 0; k < 40; ++k) n.shared.push_back({k, 0});

  session::Message m;
  m.kind = static_cast<session::MessageKind>(data[0] % 4);
  m.from = data[0] >> 2;
  m.bytes.assign(data + 1, data + size);
  // Half the game messages carry the right key.
  if ((data[0] & 0x80) && m.bytes.size() >= 4) store_le32(m.bytes.data(), kKey);
  net::dispatch(m);
  net::dispatch(m);

  fuzz::check(n.texts.size() <= kTextQueueBytes, "the text queue keeps its bound");
  for (const auto& slot : n.slots) fuzz::check(slot[0] == kSlotEmpty || slot[0] == kSlotFresh, "slot marks are -1 or 0");
  for (int i = 10; i < kMaxElements; ++i) fuzz::check(n.slots[i][0] == kSlotEmpty, "no slot past the project is written");
  for (int32_t count : n.activity) fuzz::check(count >= 0 && count <= 2, "one count per message of a machine");
  std::string text;
  while (net_take_text(-1, &text)) fuzz::check(text.size() < kTextQueueBytes, "a polled text lies in the queue");
  return 0;
}
