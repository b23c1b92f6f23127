// Small projects written by tests: element lines built from a camera line
// with the fields a test cares about, and brains as plain text.
#pragma once

#include <climits>
#include <regex>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace vexor::test {

struct ElementSpec {
  std::string name;
  std::string brain;  // statement lines, joined with CR LF
  std::string start_flags = "1";  // field 33
};

// Brain text of statement lines, each ended by CR LF.
std::string brain_lines(const std::vector<std::string>& statements);

// Writes NAME.prj into `dir` with one camera-type element per spec.
void write_project(const TempFolder& dir, const std::string& name, const std::vector<ElementSpec>& elements);

// Writes NAME.prj into `dir` with whole element lines; brains[k], when
// given, is line k's brain.
void write_project_lines(const TempFolder& dir, const std::string& name, const std::vector<std::string>& lines,
                         const std::vector<std::string>& brains = {});

// Display modes of the user settings that tests choose.
constexpr int kMode640x480x32 = 2;
constexpr int kMode800x600 = 4;

// Writes `dir`/config.ini choosing display mode `mode`.
void write_display_mode(const TempFolder& dir, int mode);

// The integer value of a top-level key of a state dump; LLONG_MIN when absent.
long long dump_int(const std::string& dump, const std::string& key);

// The `record` array of every element of a state dump, in index order.
std::vector<std::vector<long long>> dump_records(const std::string& dump);

// The 2048 global variables of a state dump (empty when absent).
std::vector<long long> dump_globals(const std::string& dump);

// Integer n of element i's record in a state dump.
long long dump_record(const std::string& dump, int element, int n);

// Texts of the message boxes listed in a state dump.
std::vector<std::string> dump_boxes(const std::string& dump);

}  // namespace vexor::test
