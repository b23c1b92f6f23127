// The state a network game shares between the receive thread, the element
// update and the network built-ins: flags, the own machine number, the
// receive slots, the shared-variable table, the activity counters, the text
// queue and the outgoing snapshot. The session itself belongs to the network
// layer above; this floor holds only the data, so that the simulation and
// the built-ins can reach it.
//
// Everything the receive thread writes is behind `lock`, so neither thread
// ever sees a half-written slot, value or queue entry.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "core/arena.h"

namespace vexor {

inline constexpr int kMaxMachine = 100;
inline constexpr int kSlotWords = 15;
// Word 0 of a slot: -1 until data has arrived, 0 once it is there.
inline constexpr int32_t kSlotEmpty = -1;
inline constexpr int32_t kSlotFresh = 0;
inline constexpr int kMaxSharedVariables = 2048;
inline constexpr size_t kTextQueueBytes = 4096;
inline constexpr int32_t kSendPeriodFrames = 90;
inline constexpr int64_t kDecayPeriodFrames = 128;

// One entry of the shared-variable table.
struct SharedVariable {
  int32_t key = 0;  // owner machine << 16 | global index
  int32_t value = 0;
  int owner() const { return static_cast<int>(static_cast<uint32_t>(key) >> 16); }
  int global() const { return key & (kGlobalCount - 1); }
};

static_assert(sizeof(SharedVariable) == 8, "entries are addressed by byte offset in messages");

// What an element this machine owns published in the last frame step.
struct OutgoingState {
  int32_t position[3] = {};
  int32_t movement[3] = {};
  int32_t rotation[3] = {};
  int32_t turn[3] = {};
  uint8_t flags = 0;
  int32_t frame = 0;
};

struct NetState {
  std::atomic<bool> connected{false};
  std::atomic<bool> host{false};
  std::atomic<bool> mismatch{false};
  // Written by brains on the main thread, read by the receive thread.
  std::atomic<int32_t> machine_number{0};
  // The key of the running project, computed at its load.
  std::atomic<int32_t> session_key{0};

  std::mutex lock;
  // Guarded by `lock`:
  std::array<std::array<int32_t, kSlotWords>, kMaxElements> slots{};
  std::vector<SharedVariable> shared;
  std::array<int32_t, kMaxMachine + 1> activity{};
  // Which counters made up active_peers at the last recount.
  std::array<bool, kMaxMachine + 1> counted_active{};
  int32_t active_peers = 0;
  int32_t received_since_send = 0;
  int32_t send_countdown = 0;
  // Entries: 32-bit mask (little-endian), the text, its zero.
  std::vector<uint8_t> texts;
  // The synchronisation flags of the running project's elements and the
  // index of its last element, as the receive thread checks records against.
  std::array<int32_t, kMaxElements> sync_flags{};
  // Their owners (`machine_number`), against which a sender's right to a
  // record is checked.
  std::array<int32_t, kMaxElements> owners{};
  int last_element = -1;

  // Main thread only.
  std::array<OutgoingState, kMaxElements> outgoing{};
  int64_t bytes_sent = 0;

  // Installed by the network layer while a session is open; null otherwise.
  // Sends a text message to every other player; false when nothing was sent.
  bool (*send_text)(std::string_view text, int32_t mask) = nullptr;
  // The exchange step at the end of every element update.
  void (*exchange)() = nullptr;
};

NetState& net_state();

// Back to the state of a process without a session (slots empty).
void net_state_reset();

// Takes the next text whose mask shares a bit with `mask` when it is at the
// head of the queue; false (queue unchanged) otherwise.
bool net_take_text(int32_t mask, std::string* out);

// Every 128 frames: halves each activity counter and counts the ones that
// were above 1 as the active peers. Call with `lock` held.
void net_decay_activity();

// A machine that left the session stops counting at once instead of
// decaying for half a minute: its counter is cleared and, when it was one
// of the active peers, they are one fewer; if the others have all been
// heard from since the last send, the next frame sends. Call with `lock`
// held.
void net_forget_machine(int machine);

// The side's own entries: on the host those of machine 0 and of its own
// number, elsewhere those of its own number. Machine 0 is the host's alone:
// a machine that does not host owns no entry of 0, even while its own
// number is still 0.
bool net_owns(int owner);

}  // namespace vexor
