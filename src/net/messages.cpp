/*
 * Encodes and decodes the two player message kinds against the shared network state.
 * build_game_message writes the header, then one record for each element this machine owns that
 * takes part, read from the outgoing snapshot, then the owned shared globals. receive_game_message
 * checks the header, then walks the records under the network-state lock, filling element slots
 * and shared-table values the sender has rights to. It also resets the send countdown once enough
 * messages have arrived. Text messages are a zero word, the mask and the text; on receipt the mask
 * and text are appended to the text queue.
 */
#include "net/messages.h"

#include <cstring>

#include "core/arena.h"
#include "core/net_state.h"
#include "platform/fs/byte_order.h"
#include "platform/session/session.h"
#include "world/project.h"

namespace vexor::net {

namespace {

// Element indices are never negative, so this value cannot be mistaken for a record.
constexpr int32_t kEndOfRecords = -1;

// The value is stored low byte first whatever the host order is, so 1 becomes 01 00 00 00.
void put32(std::vector<uint8_t>& out, int32_t v) {
  uint8_t b[4];
  store_le32(b, static_cast<uint32_t>(v));
  out.insert(out.end(), b, b + 4);
}

void put_triple(std::vector<uint8_t>& out, const int32_t* v) {
  for (int k = 0; k < 3; ++k) put32(out, v[k]);
}

}  // namespace

// Each vector group adds 12 bytes, the two status bits share one byte, and the frame adds 4. For
// example velocity, position, on and frame give 12 + 12 + 1 + 4 = 29 bytes, and every bit set
// gives 48 + 1 + 4 = 53.
size_t record_bytes(int32_t s) {
  size_t n = 0;
  for (int32_t bit : {sync::kVelocity, sync::kPosition, sync::kSpin, sync::kRotation})
    if (s & bit) n += 12;
  // Either bit alone or both together add a single byte, because both go into one flags byte.
  if (s & (sync::kOnBit | sync::kVisibleBit)) n += 1;
  if (s & sync::kAnimationFrame) n += 4;
  return n;
}

// The groups go out in the same order record_bytes counts them and the receiver copies them, so
// the three must stay in step.
std::vector<uint8_t> build_game_message() {
  NetState& n = net_state();
  std::vector<uint8_t> out;
  put32(out, n.session_key);
  // Only the low 16 bits are kept, written low byte first to fill the header's two-byte field.
  const auto machine = static_cast<uint16_t>(n.machine_number.load());
  out.push_back(static_cast<uint8_t>(machine));
  out.push_back(static_cast<uint8_t>(machine >> 8));
  // The project's last index is clamped so the loop never runs past the element array.
  const int last = std::min(project().last, kMaxElements - 1);
  for (int i = 0; i <= last; ++i) {
    const ElementRecord& e = arena().elements[i];
    // The receiver sizes each record from its own flags for that index, so both machines must hold
    // the same sync flags per element.
    if (!sync::takes_part(e.sync_flags) || !net_owns(e.machine_number)) continue;
    const OutgoingState& o = n.outgoing[i];
    put32(out, i);
    if (e.sync_flags & sync::kVelocity) put_triple(out, o.movement);
    if (e.sync_flags & sync::kPosition) put_triple(out, o.position);
    if (e.sync_flags & sync::kSpin) put_triple(out, o.turn);
    if (e.sync_flags & sync::kRotation) put_triple(out, o.rotation);
    if (e.sync_flags & (sync::kOnBit | sync::kVisibleBit)) out.push_back(o.flags);
    if (e.sync_flags & sync::kAnimationFrame) put32(out, o.frame);
  }
  // The lock is taken only for the shared-variable part; it guards n.shared.
  std::lock_guard<std::mutex> hold(n.lock);
  // With no shared table no terminator is written; the receiver then stops when it runs out of
  // bytes after the last record.
  if (!n.shared.empty()) {
    put32(out, kEndOfRecords);
    // The count cannot be known until the loop has skipped unowned entries, so a zero goes in here
    // and is overwritten at the end. For example, with entries 0 and 2 owned out of three, the
    // count becomes 2.
    const size_t count_at = out.size();
    put32(out, 0);
    int32_t count = 0;
    for (size_t k = 0; k < n.shared.size(); ++k) {
      const SharedVariable& v = n.shared[k];
      if (!net_owns(v.owner())) continue;
      // The entry is sent as a byte offset; with 8-byte entries, entry 2 goes out as 16.
      put32(out, static_cast<int32_t>(k * sizeof(SharedVariable)));
      // The value sent is the live global in the arena, not the value stored in the table.
      put32(out, arena().globals[v.global()]);
      ++count;
    }
    store_le32(out.data() + count_at, static_cast<uint32_t>(count));
  }
  return out;
}

std::vector<uint8_t> build_text_message(std::string_view text, int32_t mask) {
  std::vector<uint8_t> out;
  // The header, the text and its terminating zero must fit in one session message; an empty vector
  // tells the caller the text was too long.
  if (kTextHeaderBytes + text.size() + 1 > session::kMaxMessageBytes) return out;
  // A leading zero word marks a text message, since a session key is never 0.
  put32(out, 0);
  put32(out, mask);
  out.insert(out.end(), text.begin(), text.end());
  out.push_back(0);
  return out;
}

// Only the six header bytes are read, so a caller can work out the sender's rights before applying
// anything.
int claimed_machine(std::span<const uint8_t> bytes) {
  const NetState& n = net_state();
  if (bytes.size() < kGameHeaderBytes || load_le_int32(bytes.data()) != n.session_key) return -1;
  const int machine = load_le16(bytes.data() + 4);
  return machine > kMaxMachine ? -1 : machine;
}

GameVerdict receive_game_message(std::span<const uint8_t> bytes, const SenderRights& rights) {
  NetState& n = net_state();
  if (bytes.size() < kGameHeaderBytes) return GameVerdict::kTooShort;
  if (load_le_int32(bytes.data()) != n.session_key) {
    // The mismatch flag is raised only for a wrong key, not for a short message.
    n.mismatch = true;
    return GameVerdict::kForeignKey;
  }
  const int machine = load_le16(bytes.data() + 4);
  if (machine > kMaxMachine) return GameVerdict::kBadMachine;

  std::lock_guard<std::mutex> hold(n.lock);
  // Activity is counted before any record is checked, so a message whose records are all passed
  // over still counts.
  ++n.activity[machine];
  size_t at = kGameHeaderBytes;
  while (at + 4 <= bytes.size()) {
    const int32_t index = load_le_int32(bytes.data() + at);
    at += 4;
    if (index == kEndOfRecords) {
      if (at + 4 > bytes.size()) break;
      const uint32_t count = load_le32(bytes.data() + at);
      at += 4;
      // A count above the limit stops parsing with no pair applied.
      if (count > kMaxSharedVariables) break;
      // Pairs stop when the bytes run out, even when the count promises more.
      for (uint32_t k = 0; k < count && at + 8 <= bytes.size(); ++k, at += 8) {
        const uint32_t offset = load_le32(bytes.data() + at);
        // Offset 24 gives entry 3 with 8-byte entries; offset 20 leaves a remainder of 4 and is
        // skipped below.
        const size_t entry = offset / sizeof(SharedVariable);
        // Only the value word of an entry of this project's table.
        if (offset % sizeof(SharedVariable) != 0 || entry >= n.shared.size()) continue;
        if (!rights.may_drive(n.shared[entry].owner())) continue;
        // Only the table is written here; refresh_shared_globals later copies it into the globals
        // of entries this machine does not own.
        n.shared[entry].value = load_le_int32(bytes.data() + at + 4);
      }
      // The shared part is always last, so any bytes after it are ignored.
      break;
    }
    // A record's size comes from this machine's flags for the index. An index out of range or not
    // taking part cannot be sized, so parsing ends instead of skipping it.
    if (index < 0 || index > n.last_element) break;
    const int32_t flags = n.sync_flags[static_cast<size_t>(index)];
    if (!sync::takes_part(flags)) break;
    const size_t size = record_bytes(flags);
    if (at + size > bytes.size()) break;  // a cut record is not used
    if (rights.may_drive(n.owners[static_cast<size_t>(index)])) {
      auto& slot = n.slots[static_cast<size_t>(index)];
      // The record bytes go after the slot's first word, and the fresh marker is written only once
      // the copy is complete.
      std::memcpy(&slot[1], bytes.data() + at, size);
      slot[0] = kSlotFresh;
    }
    at += size;
  }
  // Heard from every active peer since the last send: answer at the next
  // frame. Before any peer counts as active that is every message, so the
  // state keeps flowing while the counters fill; a position correction
  // carried as velocity until the next message would overshoot if messages
  // came only every 90 frames.
  if (++n.received_since_send >= n.active_peers) {
    // Both counters go back to zero, so the next exchange step's decrement lands at or below zero
    // and sends.
    n.received_since_send = 0;
    n.send_countdown = 0;
  }
  return GameVerdict::kApplied;
}

bool receive_text_message(std::span<const uint8_t> bytes) {
  NetState& n = net_state();
  if (bytes.size() < kTextHeaderBytes || !n.connected || load_le32(bytes.data() + 4) == 0) return false;
  const auto* text = reinterpret_cast<const char*>(bytes.data() + kTextHeaderBytes);
  // A text without its zero ends where the message does.
  const size_t length = ::strnlen(text, bytes.size() - kTextHeaderBytes);
  std::lock_guard<std::mutex> hold(n.lock);
  if (n.texts.size() + 4 + length + 1 > kTextQueueBytes) return false;
  n.texts.insert(n.texts.end(), bytes.data() + 4, bytes.data() + 8);
  n.texts.insert(n.texts.end(), text, text + length);
  n.texts.push_back(0);
  return true;
}

}  // namespace vexor::net
