// Shared set-up of the fuzz targets: the arena mapped once per process, a
// private working folder laid out with the data kit, and the shell state a
// headless job has. Readers that take a path get the input written to a
// file of that folder, which lives in memory-backed storage when the
// machine has it, since a target writes a file for every input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vexor::fuzz {

// Once per process, from LLVMFuzzerInitialize. Ends the process with a
// message when the arena cannot be mapped or the kit cannot be laid out.
void init_engine();

// The private working folder, with a trailing `/`. The current folder stays
// as it was, so the corpus and artifact paths libFuzzer is given still hold.
const std::string& work_folder();

// Writes the input to `name` below the working folder, replacing any earlier
// file, and returns its full path.
std::string write_input(std::string_view name, const uint8_t* data, size_t size);

// True when the text could name a file outside the working folder: an
// absolute path, a home folder or a `..` step, with either separator.
// Targets whose readers open paths written in the input skip such inputs,
// so fuzzing never reads or writes the rest of the machine.
bool names_outside_work(std::string_view text);

// A documented property of a reader that does not hold is a finding: the
// message is printed and the process aborts, which libFuzzer reports with
// the input.
void check(bool condition, const char* what);

}  // namespace vexor::fuzz
