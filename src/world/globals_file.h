// Global-variable text files: one line per global, the value in signed
// decimal, each line ended by CR LF. `globals_save` and `globals_load` write
// and read them, and the run driver reads `temp/globvars.dat` before a run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vexor {

// The range of the most recent globals_save or globals_load, kept for the
// process; both 0 until the first call.
struct GlobalsRange {
  int32_t first = 0;
  int32_t last = 0;
};
GlobalsRange& globals_range();
// Keeps first AND 2047 and last AND 2047 as the range; returns it.
GlobalsRange globals_range_set(int32_t first, int32_t last);

// The number of a globals file line: leading blanks, an optional minus sign,
// decimal digits up to the first other character; anything else gives 0.
int32_t globals_line_value(std::string_view line);

// The longest file globals_save writes is 2048 lines of at most 13 bytes;
// larger files are not read.
inline constexpr size_t kGlobalsFileMaxBytes = size_t{1} << 20;

// Reads globals first..last from the file, one line each; lines past the end
// of the file are empty and give 0. False (nothing changed) when the file
// cannot be read.
bool globals_file_read(std::string_view path, int32_t first, int32_t last);
// Writes globals first..last; false when the file could not be written.
bool globals_file_write(std::string_view path, int32_t first, int32_t last);

// Sorts globals first..last in increasing signed order when
// 0 <= first <= last <= 2047; other ranges change nothing.
void globals_sort(int32_t first, int32_t last);

}  // namespace vexor
