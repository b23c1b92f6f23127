#include "builtins/arrays.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "brain/run_guard.h"
#include "builtins/builtin_args.h"
#include "builtins/handle_table.h"
#include "fixed/float_store.h"
#include "platform/fs/fs.h"

namespace vexor {

namespace {

// `n` bytes at byte `offset` of the block, when they lie inside it.
uint8_t* bytes_at(const HandleBlock& b, int64_t offset, size_t n) {
  if (offset < 0 || static_cast<uint64_t>(offset) > b.size || b.size - static_cast<uint64_t>(offset) < n)
    return nullptr;
  return b.data + offset;
}

template <typename T>
T read_at(const HandleBlock& b, int64_t offset) {
  T value{};
  if (const uint8_t* p = bytes_at(b, offset, sizeof value)) std::memcpy(&value, p, sizeof value);
  return value;
}

template <typename T>
void write_at(const HandleBlock& b, int64_t offset, T value) {
  if (uint8_t* p = bytes_at(b, offset, sizeof value)) std::memcpy(p, &value, sizeof value);
}

int32_t int_at(const HandleBlock& b, int64_t i) { return read_at<int32_t>(b, i * 4); }
void int_set(const HandleBlock& b, int64_t i, int32_t v) { write_at<int32_t>(b, i * 4, v); }

// The element accessors share one rule for their first argument: outside
// 0..8191 it is the result, an empty slot gives 0, and nothing else happens.
struct Accessed {
  const HandleBlock* block;
  int32_t result;
};
Accessed access(int32_t handle) {
  if (handle < 0 || handle >= kHandleSlots) return {nullptr, handle};
  return {handle_table().block(handle), 0};
}

// Byte, word and dword access at a byte offset. A store gives back the
// value as it was stored (cut to the size, unsigned below 32 bits).
template <typename T>
int32_t sized_get(int32_t handle, int32_t offset) {
  Accessed a = access(handle);
  return a.block ? static_cast<int32_t>(read_at<T>(*a.block, offset)) : a.result;
}

template <typename T>
int32_t sized_set(int32_t handle, int32_t offset, int32_t v) {
  Accessed a = access(handle);
  if (!a.block) return a.result;
  write_at(*a.block, offset, static_cast<T>(v));
  return static_cast<int32_t>(static_cast<T>(v));
}

// Index y * w + x, wrapping in 32 bits like brain arithmetic.
int64_t index_2d(int32_t x, int32_t y, int32_t w) {
  return static_cast<int32_t>(static_cast<uint32_t>(y) * static_cast<uint32_t>(w) + static_cast<uint32_t>(x));
}

}  // namespace

VEXOR_BUILTIN(builtin_a_create) { return handle_table().create(int64_t{std::max(a1, 0)} * 4); }

VEXOR_BUILTIN(builtin_a) {
  Accessed a = access(a1);
  return a.block ? int_at(*a.block, a2) : a.result;
}

VEXOR_BUILTIN(builtin_a2) {
  Accessed a = access(a1);
  return a.block ? int_at(*a.block, index_2d(a2, a3, a4)) : a.result;
}

VEXOR_BUILTIN(builtin_a_set) {
  Accessed a = access(a1);
  if (!a.block) return a.result;
  int_set(*a.block, a2, a3);
  return a3;
}

// The value is the fifth argument register.
VEXOR_BUILTIN(builtin_a2_set) {
  Accessed a = access(a1);
  if (!a.block) return a.result;
  int_set(*a.block, index_2d(a2, a3, a4), a5);
  return a5;
}

VEXOR_BUILTIN(builtin_a_byte) { return sized_get<uint8_t>(a1, a2); }
VEXOR_BUILTIN(builtin_a_byte_set) { return sized_set<uint8_t>(a1, a2, a3); }
VEXOR_BUILTIN(builtin_a_word) { return sized_get<uint16_t>(a1, a2); }
VEXOR_BUILTIN(builtin_a_word_set) { return sized_set<uint16_t>(a1, a2, a3); }
VEXOR_BUILTIN(builtin_a_dword) { return sized_get<int32_t>(a1, a2); }
VEXOR_BUILTIN(builtin_a_dword_set) { return sized_set<int32_t>(a1, a2, a3); }

VEXOR_BUILTIN(builtin_a_size) {
  const HandleBlock* b = handle_table().block(a1);
  return b ? static_cast<int32_t>(b->size) : 0;
}

VEXOR_BUILTIN(builtin_a_load) {
  std::string name;
  if (!text_argument(a1, &name) || !brain_charge_work(kWorkPerFileOpen)) return 0;
  auto bytes = fs::read_bytes(name, kArrayFileMaxBytes);
  if (!bytes || bytes->empty() || !brain_charge_bytes(bytes->size())) return 0;
  int32_t handle = handle_table().create((static_cast<int64_t>(bytes->size()) / 4 + 4) * 4);
  const HandleBlock* b = handle_table().block(handle);
  if (!b) return 0;
  std::memcpy(b->data, bytes->data(), bytes->size());
  return handle;
}

VEXOR_BUILTIN(builtin_a_save) {
  std::string name;
  const HandleBlock* b = handle_table().block(a1);
  if (b && text_argument(a2, &name) && brain_charge_work(kWorkPerFileOpen) && brain_charge_bytes(b->size))
    fs::write_atomic(name, b->data, b->size);
  return 0;
}

// Records of `width` integers: record 0 takes the result, records 1..keys
// are the keys. t from 0 to period sweeps through every key once, the last
// blending back into the first.
VEXOR_BUILTIN(builtin_a_interpolate) {
  const HandleBlock* b = handle_table().block(a1);
  int32_t period = a3, width = a4, keys = a5;
  if (!b || period == 0 || width == 0 || keys == 0) return 0;
  double e = static_cast<double>(static_cast<uint32_t>(a2)) / period * keys;
  int32_t f = truncate_i32(e);
  float fraction = static_cast<float>(e - f);
  uint32_t k0 = static_cast<uint32_t>(f) % static_cast<uint32_t>(keys);
  uint32_t k1 = (static_cast<uint32_t>(f) + 1) % static_cast<uint32_t>(keys);
  int64_t from = (int64_t{k0} + 1) * width, to = (int64_t{k1} + 1) * width;
  // Integers past the block read 0, so an unfinished record gives 0 as its
  // last integer; the loop stays inside the block.
  int64_t ints = static_cast<int64_t>(b->size / 4);
  // Two integers read and one written a turn.
  if (!brain_charge_bytes(static_cast<uint64_t>(std::clamp<int64_t>(width, 0, ints)) * 12)) return 0;
  int32_t result = 0;
  for (int64_t i = 0; i < std::min<int64_t>(width, ints); ++i) {
    int32_t a = int_at(*b, from + i), c = int_at(*b, to + i);
    int32_t step = truncate_i32(static_cast<int32_t>(static_cast<uint32_t>(c) - static_cast<uint32_t>(a)) *
                                static_cast<double>(fraction));
    result = static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(step));
    int_set(*b, i, result);
  }
  return width > ints ? 0 : result;
}

// Integers are copied one at a time in increasing order, so an overlapping
// copy within one array repeats what it has already written. Only indexes
// that reach the destination are visited, and they are paid for before the
// first is copied.
VEXOR_BUILTIN(builtin_a_copy) {
  const HandleBlock* src = handle_table().block(a1);
  const HandleBlock* dst = handle_table().block(a2);
  if (!src || !dst) return 0;
  int64_t si = a3, di = a4, count = a5;
  int64_t begin = std::max<int64_t>(0, -di);
  int64_t end = std::min<int64_t>(count, static_cast<int64_t>(dst->size / 4) - di);
  if (end > begin && !brain_charge_bytes(static_cast<uint64_t>(end - begin) * 4)) return 0;
  for (int64_t k = begin; k < end; ++k) int_set(*dst, di + k, int_at(*src, si + k));
  return 0;
}

}  // namespace vexor
