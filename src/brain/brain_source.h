// Brain source text: line splitting, the declarations that form a brain's
// header, the header signature and the parameter block that element lines
// keep for the parameter editor. Pure text work; no code is generated here.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vexor {

inline constexpr int kMaxDeclarations = 127;       // byte positions 1020 down to 516
inline constexpr int kParameterBlockLimit = 128;   // declarations recorded in the block
inline constexpr int kDescribedParameters = 33;    // user parameters that have descriptions
inline constexpr int kFirstLocalBytePosition = 1020;

// Kinds of a declaration: 0 for `var` (7 in the parameter block), 1..6 for
// the user parameter words ele, int, met, deg, vel, spi.
inline constexpr int kVarKind = 0;
inline constexpr int kVarBlockKind = 7;

struct Declaration {
  int kind = kVarKind;
  std::string name;   // lower case, trimmed
  std::string value;  // lower case, trimmed; empty when there is no "= value"
};

// Lines of a brain file. A line ends only at CR LF; a lone LF stays inside
// the line. The text after the last CR LF is a line too (possibly empty).
std::vector<std::string_view> split_brain_lines(std::string_view text);

// Blanks and tabs removed at both ends.
std::string_view trim_blanks(std::string_view text);
// Tabs become blanks and A-Z become a-z.
std::string lower_brain_text(std::string_view text);

// The declaration a raw line holds, if any (`var ` or `user` + type word).
bool parse_declaration(std::string_view raw_line, Declaration* out);
// Every declaration of the file, in file order.
std::vector<Declaration> scan_declarations(std::string_view text);

// Byte position in the element record of the n-th declaration (n from 0).
constexpr int32_t declaration_byte_position(int n) { return kFirstLocalBytePosition - 4 * n; }

uint32_t line_hash(std::string_view line);

struct HeaderSignature {
  uint32_t signature = 0;
  int user_lines = 0;
};
// Signature over the declaration lines; changes when the header changes.
HeaderSignature header_signature(std::string_view text);

// The parameter block of an element line: "d/kind/value/position/...",
// with the brain's default values.
std::string parameter_block(std::string_view text);

// Description of user parameter p (from 0): the comments of the lines right
// after its declaration, joined with single blanks. Empty for p >= 33.
std::string parameter_description(std::string_view text, int p);

// What to do after a brain was edited or assigned: when the signature differs
// from the stored one the element's parameter block is rebuilt, its
// configuration fields reset, and a box is shown when the brain has user
// parameters (text from brain_text::header_reset_box).
struct HeaderCheck {
  bool changed = false;
  bool show_box = false;
  uint32_t signature = 0;
  std::string parameter_block;
};
HeaderCheck check_header(std::string_view text, uint32_t stored_signature);

}  // namespace vexor
