// Fills runs of 16- or 32-bit words with one value. A plain loop compiles to
// one store per word, and a frame's clears write megabytes of colour and
// depth, so these store 64 bytes a step.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace vexor::display {

template <class T>
void fill_words(T* to, size_t count, T value) {
  static_assert(std::is_trivially_copyable_v<T> && (sizeof(T) == 2 || sizeof(T) == 4));
  typedef uint8_t Block __attribute__((vector_size(16)));
  constexpr size_t kPerBlock = sizeof(Block) / sizeof(T);
  T words[kPerBlock];
  for (T& w : words) w = value;
  Block block;
  std::memcpy(&block, words, sizeof block);
  uint8_t* out = reinterpret_cast<uint8_t*>(to);
  size_t i = 0;
  for (; i + 4 * kPerBlock <= count; i += 4 * kPerBlock, out += 4 * sizeof block) {
    std::memcpy(out, &block, sizeof block);
    std::memcpy(out + sizeof block, &block, sizeof block);
    std::memcpy(out + 2 * sizeof block, &block, sizeof block);
    std::memcpy(out + 3 * sizeof block, &block, sizeof block);
  }
  for (; i + kPerBlock <= count; i += kPerBlock, out += sizeof block) std::memcpy(out, &block, sizeof block);
  for (; i < count; ++i, out += sizeof(T)) std::memcpy(out, &value, sizeof(T));
}

// Fills words [left, right) of rows [top, bottom) of memory whose rows of
// `width` words start `pitch` bytes apart: as one run when the area is whole
// rows without padding between them.
template <class T>
void fill_rows(uint8_t* first_row, size_t pitch, int width, int left, int top, int right, int bottom, T value) {
  if (left >= right || top >= bottom) return;
  const bool one_run = left == 0 && right == width && pitch == static_cast<size_t>(width) * sizeof(T);
  const int rows = one_run ? 1 : bottom - top;
  const size_t run = static_cast<size_t>(right - left) * (one_run ? static_cast<size_t>(bottom - top) : 1);
  for (int y = top; y < top + rows; ++y)
    fill_words(reinterpret_cast<T*>(first_row + static_cast<size_t>(y) * pitch) + left, run, value);
}

}  // namespace vexor::display
