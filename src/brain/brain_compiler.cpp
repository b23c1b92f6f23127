// Front end of the brain compiler: reads the lines of one brain, classifies
// them, normalises statement text for the expression compiler, handles
// labels, jumps and subroutine calls, and resolves the jump placeholders.
#include "brain/brain_compiler.h"

#include <algorithm>

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <utility>

#include "brain/brain_messages.h"
#include "brain/expression.h"
#include "platform/fs/fs.h"
#include "core/arena.h"
#include "world/project.h"
#include "brain/run_guard.h"

namespace vexor {

using namespace x64;

namespace {

constexpr uint8_t kCallPlaceholderBit = 0x80;  // on the 16th byte of a gosub
constexpr std::string_view kEditorSuffix = ") editor";
constexpr std::string_view kUserTypeWords[] = {"ele ", "int ", "met ", "deg ", "vel ", "spi "};

bool is_declaration_line(std::string_view line) {
  if (line.starts_with("var ")) return true;
  if (!line.starts_with("user") || line.size() < 8) return false;
  for (std::string_view word : kUserTypeWords) {
    if (line.substr(4, 4) == word) return true;
  }
  return false;
}

// Builds the result in one pass: replacing in place would move the rest of
// a long line once per occurrence.
void replace_all(std::string& s, std::string_view from, std::string_view to) {
  size_t at = s.find(from);
  if (at == std::string::npos) return;
  std::string out;
  out.reserve(s.size());
  size_t done = 0;
  for (; at != std::string::npos; at = s.find(from, done)) {
    out.append(s, done, at - done);
    out += to;
    done = at + from.size();
  }
  out.append(s, done);
  s = std::move(out);
}

// The form statements are compiled in: every character between a double
// quote and the next becomes '.', tabs blanks and A-Z lower case. Written
// into `out`, whose buffer serves every line of a brain.
void mask_and_lower(std::string_view line, std::string* out) {
  out->assign(line);
  bool inside = false;
  for (char& c : *out) {
    if (c == '"') inside = !inside;
    else if (inside) c = '.';
    else if (c == '\t') c = ' ';
    else if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
}

// What a failure message starts with: the line and its number. Built only
// when it is needed.
std::string line_context_text(const BrainCompiler& bc) {
  return bc.line + " (" + std::to_string(bc.line_number) + ")|";
}

bool follows_for_unary(char c) {
  switch (c) {
    case '=': case '<': case '>': case '/': case '*': case '-': case '+': case '&':
    case kOrChar: case kXorChar: case '(': case '[': case ',':
      return true;
    default:
      return false;
  }
}

// A '-' after an operator or an opening bracket is a unary minus; "#-" is
// written as the single back-element character.
std::string mark_unary_minus(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '-' && i > 0 && text[i - 1] == '#') {
      out.back() = kElementBackChar;
    } else if (c == '-' && i > 0 && follows_for_unary(text[i - 1])) {
      out += kUnaryMinusChar;
    } else {
      out += c;
    }
  }
  return out;
}

bool brackets_balanced(std::string_view text) {
  std::vector<char> open;
  for (char c : text) {
    if (c == '(' || c == '[') {
      open.push_back(c);
    } else if (c == ')' || c == ']') {
      char want = c == ')' ? '(' : '[';
      if (open.empty() || open.back() != want) return false;
      open.pop_back();
    }
  }
  return open.empty();
}

// Blank-padded 16-byte label name; false when the name is too long.
bool padded_label(BrainCompiler& bc, std::string_view name, char out[kLabelNameBytes]) {
  if (name.size() > static_cast<size_t>(kLabelNameBytes)) {
    compile_fail(bc, brain_text::kLabelTooLong);
    return false;
  }
  std::memset(out, ' ', kLabelNameBytes);
  std::memcpy(out, name.data(), name.size());
  return true;
}

const LabelTable::Label* find_label(const LabelTable& t, const char padded[kLabelNameBytes]) {
  for (int i = 0; i < t.count; ++i) {
    if (std::memcmp(t.labels[i].name, padded, kLabelNameBytes) == 0) return &t.labels[i];
  }
  return nullptr;
}

void emit_placeholder(BrainCompiler& bc, std::string_view name, bool is_call) {
  char padded[kLabelNameBytes];
  if (!padded_label(bc, name, padded)) return;
  // Only a gosub or a goto to a label already passed can repeat code, so
  // only they count against the run's work budget; a gosub also checks its
  // depth. Brains without them compile exactly as before.
  if (is_call) {
    emit_work_check(bc.code);
    emit_gosub_depth_check(bc.code);
  } else if (find_label(bc.labels, padded)) {
    emit_work_check(bc.code);
  }
  if (is_call) padded[kLabelNameBytes - 1] = static_cast<char>(padded[kLabelNameBytes - 1] | kCallPlaceholderBit);
  bc.placeholders.push_back({bc.code.pos, is_call, line_context_text(bc)});
  for (char c : padded) emit_u8(bc.code, static_cast<uint8_t>(c));
}

void define_label(BrainCompiler& bc, std::string_view name) {
  char padded[kLabelNameBytes];
  if (!padded_label(bc, name, padded)) return;
  LabelTable& t = bc.labels;
  if (find_label(t, padded)) {
    compile_fail(bc, brain_text::kLabelDefined);
    return;
  }
  if (t.count >= kLabelCapacity) {
    compile_fail(bc, brain_text::kLabelTableFull);
    return;
  }
  std::memcpy(t.labels[t.count].name, padded, kLabelNameBytes);
  t.labels[t.count].position = bc.code.pos;
  ++t.count;
}

// Jumps become E9 rel32 (the rest of the 16 bytes is never reached), calls
// E8 rel32 followed by no-ops, so a gosub returns right after its call.
void resolve_labels(BrainCompiler& bc) {
  for (bool calls : {false, true}) {
    for (const JumpPlaceholder& p : bc.placeholders) {
      if (p.is_call != calls) continue;
      char name[kLabelNameBytes];
      std::memcpy(name, bc.code.base + p.position, kLabelNameBytes);
      if (calls) name[kLabelNameBytes - 1] = static_cast<char>(name[kLabelNameBytes - 1] & ~kCallPlaceholderBit);
      const LabelTable::Label* target = find_label(bc.labels, name);
      if (!target) {
        bc.line_context = p.line_context;
        std::string_view shown(name, kLabelNameBytes);
        while (!shown.empty() && shown.back() == ' ') shown.remove_suffix(1);
        compile_fail(bc, brain_text::undefined_label(shown));
        return;
      }
      CodeCursor at{bc.code.base, p.position, bc.code.limit, false};
      if (calls) {
        emit_call_near(at, bc.code.base + target->position);
        while (at.pos < p.position + kPlaceholderBytes) emit_nop(at);
      } else {
        emit_jmp_near_to(at, bc.code.base + target->position);
      }
    }
  }
}

void compile_statement(BrainCompiler& bc, const std::string& line) {
  std::string text = line;
  bool editor_line = text.ends_with(kEditorSuffix);
  replace_all(text, kEditorSuffix, ")");
  if (bc.editor_mode) {
    if (editor_line) compile_editor_call(bc, text);
    bc.failed = false;
    bc.compile_error.clear();
    return;
  }
  // Most statements have neither word operators nor comparisons; each
  // group of rewrites is skipped when the characters it needs are absent.
  if (text.find(' ') != std::string::npos) {
    replace_all(text, " and ", std::string_view(&kAndChar, 1));
    replace_all(text, " or ", std::string_view(&kOrChar, 1));
    replace_all(text, " xor ", std::string_view(&kXorChar, 1));
  }
  bool is_if = text.starts_with("if ");
  std::erase(text, ' ');
  text = mark_unary_minus(text);
  if (text.find_first_of("<>") != std::string::npos) {
    const char less_equal[] = {kLessEqualChar, 0};
    replace_all(text, "<=", less_equal);
    replace_all(text, "=<", less_equal);
    replace_all(text, ">=", "$");
    replace_all(text, "=>", "$");
    replace_all(text, "<>", "!");
    replace_all(text, "><", "!");
  }
  if (!brackets_balanced(text)) {
    compile_fail(bc, brain_text::kBracketsNesting);
    return;
  }
  bc.temp_count = 0;
  bc.ir.clear();
  if (is_if) {
    compile_condition(bc, std::string_view(text).substr(2));
  } else if (text == "else") {
    flush_var_cache(bc.code, bc.vars, true);
    compile_else(bc);
  } else if (text == "endif") {
    flush_var_cache(bc.code, bc.vars, true);
    compile_endif(bc);
  } else {
    size_t first = text.find('=');
    std::string_view view = text;
    if (first == std::string::npos) {
      compile_expression_statement(bc, view);
      return;
    }
    size_t second = text.find('=', first + 1);
    std::string_view value = view.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
    if (value.empty()) compile_expression_statement(bc, view.substr(0, first));
    else compile_assignment(bc, view.substr(0, first), value);
  }
}

void compile_line(BrainCompiler& bc, std::string_view raw) {
  size_t semicolon = raw.find(';');
  bc.source_line.assign(trim_blanks(raw.substr(0, semicolon)));
  bc.quote_cursor = 0;
  mask_and_lower(bc.source_line, &bc.line);
  const std::string& line = bc.line;
  ++bc.line_number;
  if (line.empty() || is_declaration_line(line)) return;
  std::string_view view = line;
  bool label_line = view.starts_with("goto ") || view.ends_with(':') || view.starts_with("gosub ") || view == "return";
  if (label_line && bc.editor_mode) return;
  // Jumps, labels, gosubs and returns end the block variables are kept in.
  if (label_line) flush_var_cache(bc.code, bc.vars, true);
  if (view.starts_with("goto ")) {
    emit_placeholder(bc, view.substr(5), false);
  } else if (view.ends_with(':')) {
    define_label(bc, view.substr(0, view.size() - 1));
  } else if (view.starts_with("gosub ")) {
    emit_placeholder(bc, view.substr(6), true);
  } else if (view == "return") {
    emit_ret(bc.code);
  } else {
    compile_statement(bc, line);
  }
}

// Statements that name a temporary cell read what earlier statements left
// there, which only the reference code writes.
bool names_temporary_cell(std::string_view text) {
  bool inside = false;
  for (char c : text) {
    if (c == '"') inside = !inside;
    else if (c == '@' && !inside) return true;
  }
  return false;
}

void start_brain(BrainCompiler& bc, std::string_view text) {
  bc.optimising = bc.mode == BrainCodeMode::kOptimising && !bc.editor_mode && !names_temporary_cell(text);
  bc.brain_start = bc.code.pos;
  bc.code.overflow = false;
  bc.compile_error.clear();
  bc.failed = false;
  bc.line_number = 0;
  bc.line_context.clear();
  bc.line.clear();
  bc.temp_count = 0;
  bc.labels.count = 0;
  bc.control.depth = 0;
  bc.placeholders.clear();
  bc.vars.clear();
}

// Where this build started each brain; nothing else may be called.
std::vector<int32_t>& brain_starts() {
  static std::vector<int32_t> starts;
  return starts;
}

void finish_brain(BrainCompiler& bc) {
  if (bc.failed && bc.compile_error != brain_text::kIfNesting) {
    bc.compile_error = bc.line_context + bc.compile_error;
  }
}

}  // namespace

BrainCodeMode brain_code_mode_from_environment() {
  const char* name = std::getenv("VEXOR_BRAIN_CODE");
  if (name && std::string_view(name) == "reference") return BrainCodeMode::kReference;
  return BrainCodeMode::kOptimising;
}

bool read_plain_file(const std::string& path, std::string* bytes) {
  auto text = fs::read_text(path, kBrainFileMaxBytes);
  if (!text) return false;
  *bytes = std::move(*text);
  return true;
}

std::string_view brain_file_name(std::string_view path) {
  size_t cut = path.find_last_of("/\\:");
  return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

void compiler_start_build(BrainCompiler& bc, std::span<const BuiltinRow> table, std::span<const int32_t> stubs) {
  keyword_list_set_builtins(bc.keywords, table, stubs, bc.warn);
  // One byte stays free so a failed brain can always be replaced by a return.
  bc.code = CodeCursor{arena().code_buffer, 0, static_cast<uint32_t>(kCodeBufferBytes) - 1, false};
  bc.brain_start = 0;
  bc.picking_used = false;
  brain_starts().clear();
}

void note_brain_start(const BrainCompiler& bc) {
  std::vector<int32_t>& starts = brain_starts();
  int32_t entry = arena_value(bc.code.base + bc.brain_start);
  auto at = std::lower_bound(starts.begin(), starts.end(), entry);
  if (at == starts.end() || *at != entry) starts.insert(at, entry);
}

bool is_brain_entry(int32_t entry) {
  const std::vector<int32_t>& starts = brain_starts();
  return std::binary_search(starts.begin(), starts.end(), entry);
}

bool compile_brain_text(BrainCompiler& bc, std::string_view text) {
  start_brain(bc, text);
  int rows = keyword_list_set_variables(bc.keywords, scan_declarations(text));
  if (rows > kVariableRowLimit) {
    compile_fail(bc, brain_text::kTooManyVariables);
    return false;
  }
  bc.control.entries[bc.control.depth++] = kControlFileMarker;
  for (std::string_view line : split_brain_lines(text)) {
    compile_line(bc, line);
    if (!bc.failed && bc.code.overflow) compile_fail(bc, brain_text::kCodeBufferFull);
    if (bc.failed) {
      bc.line_context = line_context_text(bc);
      break;
    }
  }
  if (!bc.failed) {
    uint32_t top = bc.control.depth > 0 ? bc.control.entries[--bc.control.depth] : kControlFileMarker;
    if (top != kControlFileMarker) compile_fail(bc, brain_text::kIfNesting);
  }
  if (!bc.failed) {
    flush_var_cache(bc.code, bc.vars, true);
    emit_ret(bc.code);
    if (bc.code.overflow) {
      bc.line_context = line_context_text(bc);
      compile_fail(bc, brain_text::kCodeBufferFull);
    }
  }
  if (!bc.failed) resolve_labels(bc);
  finish_brain(bc);
  if (!bc.failed) note_brain_start(bc);
  return !bc.failed;
}

bool compile_brain_file(BrainCompiler& bc, const std::string& path, const BrainFileReader& read) {
  std::string text;
  if (!(read ? read(path, &text) : read_plain_file(path, &text))) {
    start_brain(bc, {});
    compile_fail(bc, brain_text::brain_not_found(brain_file_name(path)));
    return false;
  }
  return compile_brain_text(bc, text);
}

}  // namespace vexor
