// The bytes of the working brain files the project loader wrote, or found
// already holding them, by path. The brain build compiles from here instead
// of reading each file again; nothing else writes working copies while a
// project is loaded.
#pragma once

#include <cstddef>
#include <string>

namespace vexor {

void hold_working_brain(const std::string& path, const char* bytes, size_t size);
// For a copy that may not hold its bytes (its write failed).
void forget_working_brain(const std::string& path);
// At every project load.
void forget_working_brains();

// The bytes of working brain file `path`, or null when they are not held
// (the file must then be read).
const std::string* held_working_brain(const std::string& path);

}  // namespace vexor
