// The scrambled form of package files: every whole little-endian 32-bit word
// of a file is transformed with one fixed constant; a tail of 1 to 3 bytes
// stays as it is, so both forms have the same length.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vexor {

// Part of the package file format: the builder and every reader must use the
// same value, so it never changes.
inline constexpr uint32_t kScrambleKey = 0x7B3D9C15u;

// The copies below read their source whole; a package file holds a project,
// an aspect, a model, a sound or a video, and none larger is copied.
inline constexpr size_t kScrambledFileMaxBytes = size_t{256} << 20;

uint32_t scramble_word(uint32_t word);
uint32_t restore_word(uint32_t word);

// In-memory forms of the file operations below.
void scramble_bytes(std::span<uint8_t> bytes);
void restore_bytes(std::span<uint8_t> bytes);

// With the no-scramble flag set, every file except a project (`.prj`) is
// stored plainly, and the copies below copy bytes unchanged.
bool plain_copy_applies(std::string_view source, bool no_scramble);

// Whole-file copies; source and destination may be the same path. Returns
// whether the destination was written. A missing or unreadable source, or a
// destination that cannot be written, writes nothing. The destination is
// written under a temporary name and renamed into place, so an in-place
// operation that fails leaves the file as it was.
bool scrambled_copy(std::string_view source, std::string_view destination, bool no_scramble);
bool restoring_copy(std::string_view source, std::string_view destination, bool no_scramble);

// The path a reader should open for `source`. Outside a package that is the
// source itself. In a package the source is restored into `temp_path` and
// that is returned; any earlier temporary file is removed first, so a
// missing source leaves no file there and the caller falls back as for any
// missing file. The caller deletes the temporary file when done.
std::string scrambled_read_path(std::string_view source, std::string_view temp_path,
                                bool standalone, bool no_scramble);

}  // namespace vexor
