// The brain compiler: turns one brain's text into x86-64 code appended to the
// code buffer. All of its state lives in one BrainCompiler that the build
// driver (or a test) owns and passes to every step; nothing is kept in
// file-level statics.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "brain/keyword_list.h"
#include "brain/optimised_emit.h"
#include "brain/statement_ir.h"
#include "brain/x64_emit.h"

namespace vexor {

inline constexpr int kLabelCapacity = 102;       // labels per brain
inline constexpr int kLabelNameBytes = 16;       // names are blank-padded to this
inline constexpr int kControlStackCapacity = 1024;
inline constexpr uint32_t kControlFileMarker = 0xF1CAAC1F;
inline constexpr int kPlaceholderBytes = 16;     // a goto / gosub before resolution

// Special characters of normalised statement text.
inline constexpr char kUnaryMinusChar = static_cast<char>(209);
inline constexpr char kLessEqualChar = static_cast<char>(163);
inline constexpr char kOrChar = static_cast<char>(245);
inline constexpr char kXorChar = static_cast<char>(248);
inline constexpr char kGreaterEqualChar = '$';
inline constexpr char kNotEqualChar = '!';
inline constexpr char kAndChar = '&';
inline constexpr char kElementBackChar = '\\';  // element#-n is written element\n

// Reads a whole file; false when it does not exist. The stand-alone player
// passes one that undoes the package scrambling.
using BrainFileReader = std::function<bool(const std::string& path, std::string* bytes)>;
bool read_plain_file(const std::string& path, std::string* bytes);

struct LabelTable {
  struct Label {
    char name[kLabelNameBytes];
    uint32_t position;  // offset in the code buffer
  };
  int count = 0;
  Label labels[kLabelCapacity];
};

struct ControlStack {
  int depth = 0;
  uint32_t entries[kControlStackCapacity];
};

// A goto or gosub waiting for its label.
struct JumpPlaceholder {
  uint32_t position;
  bool is_call;
  std::string line_context;
};

// How brains become machine code. The reference generator emits the
// documented instruction bytes for every statement, through a temporary cell
// per intermediate; the optimising one (the default) gives the same results,
// record contents and built-in calls with values kept in registers.
enum class BrainCodeMode : uint8_t { kReference, kOptimising };

// The mode named by the environment variable VEXOR_BRAIN_CODE ("reference"
// or "optimising"); optimising when it is unset or names neither.
BrainCodeMode brain_code_mode_from_environment();

struct BrainCompiler {
  // Set up for the whole build.
  KeywordList keywords;
  bool editor_mode = false;
  std::string folder_path;  // project root for ".\" texts, '\' separated, ending in '\'
  BrainWarning warn;
  x64::CodeCursor code;     // into the arena's code buffer
  BrainCodeMode mode = brain_code_mode_from_environment();

  // Per brain.
  uint32_t brain_start = 0;
  std::string compile_error;
  bool failed = false;
  int line_number = 0;
  std::string line_context; // "line (number)|" of a failure, set when one happens
  std::string line;         // the current line, lower case, texts masked
  std::string source_line;  // the line before masking: string literals come from it
  size_t quote_cursor = 0;  // next literal of source_line not yet taken
  int temp_count = 0;
  LabelTable labels;
  ControlStack control;
  std::vector<JumpPlaceholder> placeholders;
  // Optimising this brain: the mode asks for it, the build is no editor
  // build and no statement names a temporary cell itself (@k).
  bool optimising = false;
  StatementIr ir;  // the statement being compiled, when optimising
  VarCache vars;   // variables in registers at the current code position

  // Results for the build.
  bool picking_used = false;
};

// Prepares a build: the keyword rows of `table` (with the arena addresses of
// their stubs) and the code position at the start of the code buffer.
void compiler_start_build(BrainCompiler& bc, std::span<const BuiltinRow> table,
                          std::span<const int32_t> stubs);

// Compiles one brain at the current code position. True on success, else
// `compile_error` holds the message (with its line context). Code memory must
// be writable.
// Records the brain just placed at bc.brain_start as callable (a failed
// brain that the build reduced to a return is one too).
void note_brain_start(const BrainCompiler& bc);
// True when `entry` is where this build started a brain. A brain can
// overwrite any record field, its own brain_entry too, so callers check
// before they call.
bool is_brain_entry(int32_t entry);

bool compile_brain_text(BrainCompiler& bc, std::string_view text);
bool compile_brain_file(BrainCompiler& bc, const std::string& path, const BrainFileReader& read);

// Part of a path after the last '/', '\' or ':'.
std::string_view brain_file_name(std::string_view path);

// The brain's code starts here (an arena address usable as `brain_entry`).
inline int32_t brain_start_address(const BrainCompiler& bc) {
  return static_cast<int32_t>(reinterpret_cast<uintptr_t>(bc.code.base + bc.brain_start));
}

}  // namespace vexor
