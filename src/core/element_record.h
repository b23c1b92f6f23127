// ElementRecord and ObjectRecord: the fixed-position records that compiled
// brains, built-ins, the element update, collisions and rendering all address
// by byte position. The layout is binding; every position is checked below.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vexor {

inline constexpr int kElementRecordInts = 256;
inline constexpr int kElementRecordBytes = 1024;
inline constexpr int kObjectRecordInts = 16;
inline constexpr int kObjectRecordBytes = 64;

inline constexpr int kPocketFirstByte = 180;  // pocket n is the byte at 180 + n
inline constexpr int kLocalCount = 128;       // local n is the int at byte 1020 - 4n

struct ElementRecord {
  int32_t current_frame;  // ObjectRecord address of the current animation frame
  int32_t first_frame;    // ObjectRecord address of frame 1
  int32_t animation_accumulator;  // 1/256 frame
  int32_t position_x, position_y, position_z;
  int32_t rotation_x, rotation_y, rotation_z;
  int32_t velocity_x, velocity_y, velocity_z;
  int32_t spin_x, spin_y, spin_z;
  int32_t area[6];
  int32_t brain_entry;
  int32_t flags;
  int32_t credits;
  int32_t element_id;
  int32_t collision_bits;
  int32_t radius;
  int32_t reserved27;
  int32_t sound_present;
  int32_t sound_playing;
  int32_t radius_max;
  int32_t scale_x;
  int32_t scale_y;
  int32_t sound_rate;
  int32_t sound_base_rate;
  int32_t scale_z;
  int32_t track_data;
  int32_t sync_flags;
  int32_t machine_number;
  int32_t rotation_offset_x, rotation_offset_y, rotation_offset_z;
  int32_t frame_count;
  int32_t timer;
  int32_t signals;
  uint8_t pockets[kElementRecordBytes / 2 - kPocketFirstByte];  // ints 45..127
  int32_t locals_storage[kLocalCount];  // ints 128..255, local n at [127 - n]

  // Integer n of the record, as `register` and the compiled code see it.
  int32_t* ints() { return reinterpret_cast<int32_t*>(this); }
  const int32_t* ints() const { return reinterpret_cast<const int32_t*>(this); }
};

struct ObjectRecord {
  int32_t kind_tag;  // file extension packed big-endian, dot in the top byte
  int32_t data;      // arena address of the kind's data (or element index for ".x3d")
  int32_t kind_specific[14];

  int32_t* ints() { return reinterpret_cast<int32_t*>(this); }
  const int32_t* ints() const { return reinterpret_cast<const int32_t*>(this); }
};

static_assert(sizeof(ElementRecord) == kElementRecordBytes);
static_assert(sizeof(ObjectRecord) == kObjectRecordBytes);

#define VEXOR_FIELD_AT(field, byte) \
  static_assert(offsetof(ElementRecord, field) == (byte), #field " moved")
VEXOR_FIELD_AT(current_frame, 0);
VEXOR_FIELD_AT(first_frame, 4);
VEXOR_FIELD_AT(animation_accumulator, 8);
VEXOR_FIELD_AT(position_x, 12);
VEXOR_FIELD_AT(position_y, 16);
VEXOR_FIELD_AT(position_z, 20);
VEXOR_FIELD_AT(rotation_x, 24);
VEXOR_FIELD_AT(rotation_y, 28);
VEXOR_FIELD_AT(rotation_z, 32);
VEXOR_FIELD_AT(velocity_x, 36);
VEXOR_FIELD_AT(velocity_y, 40);
VEXOR_FIELD_AT(velocity_z, 44);
VEXOR_FIELD_AT(spin_x, 48);
VEXOR_FIELD_AT(spin_y, 52);
VEXOR_FIELD_AT(spin_z, 56);
VEXOR_FIELD_AT(area, 60);
VEXOR_FIELD_AT(brain_entry, 84);
VEXOR_FIELD_AT(flags, 88);
VEXOR_FIELD_AT(credits, 92);
VEXOR_FIELD_AT(element_id, 96);
VEXOR_FIELD_AT(collision_bits, 100);
VEXOR_FIELD_AT(radius, 104);
VEXOR_FIELD_AT(reserved27, 108);
VEXOR_FIELD_AT(sound_present, 112);
VEXOR_FIELD_AT(sound_playing, 116);
VEXOR_FIELD_AT(radius_max, 120);
VEXOR_FIELD_AT(scale_x, 124);
VEXOR_FIELD_AT(scale_y, 128);
VEXOR_FIELD_AT(sound_rate, 132);
VEXOR_FIELD_AT(sound_base_rate, 136);
VEXOR_FIELD_AT(scale_z, 140);
VEXOR_FIELD_AT(track_data, 144);
VEXOR_FIELD_AT(sync_flags, 148);
VEXOR_FIELD_AT(machine_number, 152);
VEXOR_FIELD_AT(rotation_offset_x, 156);
VEXOR_FIELD_AT(rotation_offset_y, 160);
VEXOR_FIELD_AT(rotation_offset_z, 164);
VEXOR_FIELD_AT(frame_count, 168);
VEXOR_FIELD_AT(timer, 172);
VEXOR_FIELD_AT(signals, 176);
VEXOR_FIELD_AT(pockets, kPocketFirstByte);
VEXOR_FIELD_AT(locals_storage, 512);
#undef VEXOR_FIELD_AT

static_assert(offsetof(ObjectRecord, kind_tag) == 0);
static_assert(offsetof(ObjectRecord, data) == 4);
static_assert(offsetof(ObjectRecord, kind_specific) == 8);

// Field index of each named integer, for code that addresses by number.
namespace field {
inline constexpr int kCurrentFrame = 0, kFirstFrame = 1, kAnimationAccumulator = 2;
inline constexpr int kPositionX = 3, kRotationX = 6, kVelocityX = 9, kSpinX = 12;
inline constexpr int kArea = 15, kBrainEntry = 21, kFlags = 22, kCredits = 23;
inline constexpr int kElementId = 24, kCollisionBits = 25, kRadius = 26;
inline constexpr int kSoundPresent = 28, kSoundPlaying = 29, kRadiusMax = 30;
inline constexpr int kScaleX = 31, kScaleY = 32, kSoundRate = 33, kSoundBaseRate = 34;
inline constexpr int kScaleZ = 35, kTrackData = 36, kSyncFlags = 37, kMachineNumber = 38;
inline constexpr int kRotationOffsetX = 39, kFrameCount = 42, kTimer = 43, kSignals = 44;
}  // namespace field

// `flags` bits.
namespace flag {
inline constexpr int32_t kOn = 0x1;
inline constexpr int32_t kDisabled = 0x2;
inline constexpr int32_t kRotationOffset = 0x8;
inline constexpr int32_t kSoundMode = 0x10;
inline constexpr int32_t kTranslucent = 0x20;
inline constexpr int32_t kVisible = 0x40;
inline constexpr int32_t kCollisions = 0x80;
inline constexpr int32_t kBoxCollisions = 0x100;
// Drawn, and a camera renders, only while both bits are set.
inline constexpr int32_t kDrawnMask = kOn | kVisible;
// A collision pair is tested only while both elements have both bits set.
inline constexpr int32_t kCollidesMask = kOn | kCollisions;
}  // namespace flag

// True when the element is on (flags bit 0).
inline bool is_on(const ElementRecord& e) { return (e.flags & flag::kOn) != 0; }

// `sync_flags` bits.
namespace sync {
inline constexpr int32_t kVelocity = 0x1;
inline constexpr int32_t kPosition = 0x2;
inline constexpr int32_t kPositionSmoothing = 0xC;
inline constexpr int32_t kSpin = 0x10;
inline constexpr int32_t kRotation = 0x20;
inline constexpr int32_t kRotationSmoothing = 0xC0;
inline constexpr int32_t kOnBit = 0x100;
inline constexpr int32_t kVisibleBit = 0x200;
inline constexpr int32_t kAnimationFrame = 0x400;
inline constexpr int32_t kSmoothingBits = kPositionSmoothing | kRotationSmoothing;

inline int position_smoothing(int32_t sync_flags) { return (sync_flags >> 2) & 3; }
inline int rotation_smoothing(int32_t sync_flags) { return (sync_flags >> 6) & 3; }
// Any bit outside the smoothing fields makes the element take part.
inline bool takes_part(int32_t sync_flags) { return (sync_flags & ~kSmoothingBits) != 0; }
}  // namespace sync

}  // namespace vexor
