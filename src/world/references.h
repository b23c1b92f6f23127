// Conversions between element and object references (arena addresses of
// records), indices and animation frames, and the checked field access that
// `local` and `register` use. Built-ins never trust a value from a brain:
// everything here validates before it dereferences.
#pragma once

#include <cstdint>

#include "core/arena.h"

namespace vexor {

// A reference with bit 31 set names a cloned model, not an element.
inline constexpr uint32_t kClonedModelBit = 0x80000000u;
inline bool is_cloned_model_ref(int32_t ref) { return (static_cast<uint32_t>(ref) & kClonedModelBit) != 0; }
inline int32_t cloned_model_index(int32_t ref) { return ref & 0x7fffffff; }

inline int32_t element_ref(int index) { return arena_value(&arena().elements[index]); }
inline int32_t element_table_start() { return arena_value(&arena().elements[0]); }
inline int32_t object_ref(int index) { return arena_value(&arena().objects[index]); }
inline int32_t object_table_start() { return arena_value(&arena().objects[0]); }

// Index of an element reference; the value must be a valid reference.
inline int element_index(int32_t ref) { return (ref - element_table_start()) / kElementRecordBytes; }
inline int object_index(int32_t ref) { return (ref - object_table_start()) / kObjectRecordBytes; }

// True when `ref` is the start of a record inside the element table.
inline bool valid_element_ref(int32_t ref) {
  int64_t offset = static_cast<int64_t>(static_cast<uint32_t>(ref)) - static_cast<uint32_t>(element_table_start());
  return offset >= 0 && offset < int64_t{kMaxElements} * kElementRecordBytes && offset % kElementRecordBytes == 0;
}
inline bool valid_object_ref(int32_t ref) {
  int64_t offset = static_cast<int64_t>(static_cast<uint32_t>(ref)) - static_cast<uint32_t>(object_table_start());
  return offset >= 0 && offset < int64_t{kMaxObjects} * kObjectRecordBytes && offset % kObjectRecordBytes == 0;
}

// The record a valid reference names, or null.
inline ElementRecord* element_from_ref(int32_t ref) {
  return valid_element_ref(ref) ? arena_pointer<ElementRecord>(ref) : nullptr;
}

inline ObjectRecord* object_from_ref(int32_t ref) {
  return valid_object_ref(ref) ? arena_pointer<ObjectRecord>(ref) : nullptr;
}
// Kind tag of an element's current frame, 0 when it has none.
inline int32_t current_kind(const ElementRecord& e) {
  const ObjectRecord* o = object_from_ref(e.current_frame);
  return o ? o->kind_tag : 0;
}

// Animation: frame n (1-based) of an element is the object record n - 1
// places after its first frame.
inline int32_t animation_frame(const ElementRecord& e) {
  return (e.current_frame - e.first_frame) / kObjectRecordBytes + 1;
}
// Sets frame n when 1 <= n <= frame_count; other n change nothing.
inline void animation_frame_set(ElementRecord& e, int32_t n) {
  if (n >= 1 && n <= e.frame_count) e.current_frame = e.first_frame + kObjectRecordBytes * (n - 1);
}

// `local` n: the integer at byte 1020 - 4n for n below 128 taken unsigned, else 0.
inline int32_t local_get(const ElementRecord& e, int32_t n) {
  return static_cast<uint32_t>(n) < kLocalCount ? e.locals_storage[kLocalCount - 1 - n] : 0;
}
inline void local_set(ElementRecord& e, int32_t n, int32_t value) {
  if (static_cast<uint32_t>(n) < kLocalCount) e.locals_storage[kLocalCount - 1 - n] = value;
}

// `register` n: integer n of the record. Numbers outside 0..255 read 0 and
// write nothing, so no brain can reach past its record.
inline int32_t register_get(const ElementRecord& e, int32_t n) {
  return static_cast<uint32_t>(n) < kElementRecordInts ? e.ints()[n] : 0;
}
inline void register_set(ElementRecord& e, int32_t n, int32_t value) {
  if (static_cast<uint32_t>(n) < kElementRecordInts) e.ints()[n] = value;
}

}  // namespace vexor
