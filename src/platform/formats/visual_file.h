// Visual files (".v3d"): text, one part record per line, fields separated
// by `|`, field 1 the animation frame the part belongs to. Reading stops at
// the first empty line.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vexor {

// Larger visual files are not read: a part record takes about 150 bytes, so
// this holds tens of thousands of parts, far more than the 4096 objects a
// project can have.
inline constexpr size_t kVisualFileMaxBytes = size_t{4} << 20;

// The record lines up to the first empty line. Lines end with CR LF; a bare
// LF is accepted as well.
std::vector<std::string_view> visual_lines(std::string_view text);

// Field 1 of a record read as its leading integer (0 when there is none).
int visual_frame_number(std::string_view line);

// Frames are listed in runs: the count grows at every line whose frame
// number is positive and differs from the last positive one met, so
// 1, 1, 2, 1 gives 3.
int visual_frame_count(std::string_view text);
// Of a file; nothing when it cannot be read.
std::optional<int> visual_file_frame_count(std::string_view path);

// The records of frame `frame` in file order: the k-th is part k.
std::vector<std::string_view> visual_frame_parts(std::string_view text, int frame);

}  // namespace vexor
