/*
 * Keeps networked elements in step with other machines. element_update remembers an element's
 * synchronised fields before its brain runs. Afterwards an element owned here is copied into the
 * outgoing snapshot. An element owned elsewhere has those fields put back, any fresh received slot
 * applied, and its position and rotation advanced by velocity and spin. Receive slots are read
 * under NetState's mutex, and all position and angle arithmetic wraps through unsigned helpers.
 */
#include "sim/network_sync.h"

#include <cstring>

#include "builtins/subsystem_hooks.h"
#include "core/arena.h"
#include "core/net_state.h"
#include "fixed/trig.h"
#include "fixed/units.h"
#include "platform/fs/byte_order.h"
#include "world/project.h"
#include "world/project_loader.h"

namespace vexor {

namespace {

// Wrapping 32-bit add and subtract done in unsigned arithmetic; for example add(INT32_MAX, 1)
// gives INT32_MIN rather than signed overflow.
int32_t add(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }
int32_t sub(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)); }

// Each returns the first of three int32 fields that callers copy or loop over as x, y, z, so those
// fields must stay adjacent in ElementRecord.
int32_t* position_of(ElementRecord& e) { return &e.position_x; }
int32_t* velocity_of(ElementRecord& e) { return &e.velocity_x; }
int32_t* rotation_of(ElementRecord& e) { return &e.rotation_x; }
int32_t* spin_of(ElementRecord& e) { return &e.spin_x; }

constexpr int32_t kZeroSumSessionKey = 0x5A45524F;

bool owned_here(const ElementRecord& e) { return net_owns(e.machine_number); }

// The data of a fresh slot in the packed order, read once and marked consumed.
struct Received {
  int32_t velocity[3] = {}, position[3] = {}, spin[3] = {}, rotation[3] = {};
  uint8_t flags = 0;
  int32_t frame = 0;
};

// Returns false, leaving r untouched, when the slot is not fresh. The payload is packed with no
// gaps: only the groups named by sync_flags are present, in the order velocity, position, spin,
// rotation, then one flags byte if on or visible is synced, then the frame. For example, position
// plus frame gives 12 + 4 bytes.
bool take_slot(int i, int32_t sync_flags, Received* r) {
  NetState& n = net_state();
  uint8_t bytes[(kSlotWords - 1) * 4];
  {
    std::lock_guard<std::mutex> hold(n.lock);
    if (n.slots[i][0] != kSlotFresh) return false;
    std::memcpy(bytes, &n.slots[i][1], sizeof bytes);
    n.slots[i][0] = kSlotEmpty;
  }
  const uint8_t* p = bytes;
  auto triple = [&p](int32_t* out) {
    for (int k = 0; k < 3; ++k, p += 4) out[k] = load_le_int32(p);
  };
  if (sync_flags & sync::kVelocity) triple(r->velocity);
  if (sync_flags & sync::kPosition) triple(r->position);
  if (sync_flags & sync::kSpin) triple(r->spin);
  if (sync_flags & sync::kRotation) triple(r->rotation);
  if (sync_flags & (sync::kOnBit | sync::kVisibleBit)) r->flags = *p++;
  if (sync_flags & sync::kAnimationFrame) r->frame = load_le_int32(p);
  return true;
}

// Undoes whatever the brain did to the synced groups this step, so only received data and dead
// reckoning move a remotely driven element; position travels with velocity and rotation with spin.
void restore(ElementRecord& e, const RememberedFields& b) {
  const int32_t s = e.sync_flags;
  if (s & (sync::kVelocity | sync::kPosition)) {
    std::memcpy(position_of(e), b.position, sizeof b.position);
    std::memcpy(velocity_of(e), b.velocity, sizeof b.velocity);
  }
  if (s & (sync::kSpin | sync::kRotation)) {
    std::memcpy(rotation_of(e), b.rotation, sizeof b.rotation);
    std::memcpy(spin_of(e), b.spin, sizeof b.spin);
  }
  if (s & sync::kOnBit) e.flags = (e.flags & ~flag::kOn) | (b.flags & flag::kOn);
  if (s & sync::kVisibleBit) e.flags = (e.flags & ~flag::kVisible) | (b.flags & flag::kVisible);
  if (s & sync::kAnimationFrame) e.current_frame = b.current_frame;
}

// Puts an element that is turning on or becoming visible where the sender has it.
void snap(ElementRecord& e, const Received& r) {
  if (e.sync_flags & sync::kPosition) {
    std::memcpy(position_of(e), r.position, sizeof r.position);
    // Velocity is zeroed so the dead-reckoning step that follows does not carry the element away
    // from the snapped place.
    std::memset(velocity_of(e), 0, 3 * sizeof(int32_t));
  }
  if (e.sync_flags & sync::kRotation) {
    std::memcpy(rotation_of(e), r.rotation, sizeof r.rotation);
    std::memset(spin_of(e), 0, 3 * sizeof(int32_t));
  }
}

void apply(ElementRecord& e, const Received& r) {
  const int32_t s = e.sync_flags;
  if (s & sync::kVelocity) std::memcpy(velocity_of(e), r.velocity, sizeof r.velocity);
  // A correction moves the element part of the way once, when it arrives.
  // Carried in the velocity it would be added again every frame until the
  // next message and overshoot further each time once messages are more
  // than a few frames apart.
  if (s & sync::kPosition) {
    // Moves part of the gap per message, since shift is the smoothing plus one. With position 100,
    // received 180 and smoothing 1, the element moves 80 >> 2 = 20, to 120.
    const int shift = sync::position_smoothing(s) + 1;
    for (int k = 0; k < 3; ++k) position_of(e)[k] = add(position_of(e)[k], sub(r.position[k], position_of(e)[k]) >> shift);
  }
  if (s & sync::kSpin) std::memcpy(spin_of(e), r.spin, sizeof r.spin);
  if (s & sync::kRotation) {
    const int shift = sync::rotation_smoothing(s) + 1;
    // The gap is the shortest turn, so crossing the wrap point goes the short way rather than
    // nearly a whole turn back.
    for (int k = 0; k < 3; ++k) rotation_of(e)[k] = add(rotation_of(e)[k], shortest_turn(rotation_of(e)[k], r.rotation[k]) >> shift);
  }
  if (s & sync::kOnBit) {
    // Turning on snaps to the received place, restarts the animation at the first frame and calls
    // the sound start hook when one is set.
    if ((r.flags & flag::kOn) && !(e.flags & flag::kOn)) {
      snap(e, r);
      e.current_frame = e.first_frame;
      if (auto start = subsystem_hooks().element_sound_start) start(e);
    }
    e.flags = (e.flags & ~flag::kOn) | (r.flags & flag::kOn);
  }
  if (s & sync::kVisibleBit) {
    if ((r.flags & flag::kVisible) && !(e.flags & flag::kVisible)) snap(e, r);
    e.flags = (e.flags & ~flag::kVisible) | (r.flags & flag::kVisible);
  }
  // Frames are numbered from 0; a number past the last frame would name
  // another element's objects.
  if ((s & sync::kAnimationFrame) && r.frame >= 0 && r.frame < e.frame_count)
    e.current_frame = add(e.first_frame, r.frame * kObjectRecordBytes);
}

void publish(int i, const ElementRecord& e, const RememberedFields& b) {
  OutgoingState& out = net_state().outgoing[i];
  const int32_t* position = &e.position_x;
  const int32_t* rotation = &e.rotation_x;
  for (int k = 0; k < 3; ++k) {
    out.position[k] = position[k];
    out.movement[k] = sub(position[k], b.position[k]);
    out.rotation[k] = rotation[k];
    out.turn[k] = shortest_turn(b.rotation[k], rotation[k]);
  }
  // Only the low byte of the flags is sent, and the frame goes out as an index counted in object
  // records from first_frame.
  out.flags = static_cast<uint8_t>(e.flags & 0xFF);
  out.frame = sub(e.current_frame, e.first_frame) / kObjectRecordBytes;
}

}  // namespace

int32_t shortest_turn(int32_t a, int32_t b) {
  // Both angles are wrapped, then a difference past half a turn either way is folded by one whole
  // turn. With a turn of 360 units, 350 to 10 gives -340, folded to 20.
  int32_t d = wrap_angle(b) - wrap_angle(a);
  if (d > kHalfTurn) d -= kAnglePerTurn;
  if (d < -kHalfTurn) d += kAnglePerTurn;
  return d;
}

RememberedFields network_remember(const ElementRecord& e) {
  RememberedFields b;
  std::memcpy(b.position, &e.position_x, sizeof b.position);
  std::memcpy(b.velocity, &e.velocity_x, sizeof b.velocity);
  std::memcpy(b.rotation, &e.rotation_x, sizeof b.rotation);
  std::memcpy(b.spin, &e.spin_x, sizeof b.spin);
  b.flags = e.flags;
  b.current_frame = e.current_frame;
  return b;
}

void network_publish_or_apply(int i, ElementRecord& e, const RememberedFields& before) {
  if (owned_here(e)) {
    publish(i, e, before);
    return;
  }
  restore(e, before);
  Received r;
  if (take_slot(i, e.sync_flags, &r)) apply(e, r);
  const int32_t s = e.sync_flags;
  // Dead reckoning: after any correction the element advances once per step by its velocity and
  // spin, so between messages it keeps the last rates.
  if (s & (sync::kVelocity | sync::kPosition))
    for (int k = 0; k < 3; ++k) position_of(e)[k] = add(position_of(e)[k], velocity_of(e)[k]);
  if (s & (sync::kSpin | sync::kRotation))
    for (int k = 0; k < 3; ++k) rotation_of(e)[k] = add(rotation_of(e)[k], spin_of(e)[k]);
}

void network_project_loaded() {
  NetState& n = net_state();
  const LoaderState& loaded = loader_state();
  const int last = project().last;
  // Flags, owners, slots and shared table are all rebuilt under one lock, so the receiving side
  // never sees them half updated.
  std::lock_guard<std::mutex> hold(n.lock);
  n.last_element = last;
  n.sync_flags.fill(0);
  n.owners.fill(0);
  for (int i = 0; i <= last && i < kMaxElements; ++i) {
    n.sync_flags[i] = arena().elements[i].sync_flags;
    n.owners[i] = arena().elements[i].machine_number;
  }
  for (auto& slot : n.slots) slot.fill(kSlotEmpty);
  n.shared.clear();
  for (size_t k = 0; k < loaded.synced_globals.size() && k < kMaxSharedVariables; ++k)
    n.shared.push_back({loaded.synced_globals[k], 0});
  // A game message is told from a text by its first word, the key: a
  // project whose sum comes to 0 uses another fixed key instead.
  n.session_key = loaded.session_key != 0 ? loaded.session_key : kZeroSumSessionKey;
}

void network_seed_shared_values() {
  NetState& n = net_state();
  std::lock_guard<std::mutex> hold(n.lock);
  for (SharedVariable& v : n.shared)
    if (!net_owns(v.owner())) v.value = arena().globals[v.global()];
}

}  // namespace vexor
