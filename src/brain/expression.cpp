// Expression compiler. An expression is rewritten step by step: complex call
// arguments first, then the innermost call, then the innermost [group], then
// binary operations by precedence, each result going through a temporary
// cell named @k in the text. Sections:
//   operands      classification and loading into a register
//   operations    one binary operation, by operator and right-operand kind
//   rewriting     the rules applied to the text until one operand is left
//   statements    assignment, if / else / endif, editor calls
#include "brain/expression.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <optional>
#include <vector>

#include "brain/brain_messages.h"
#include "brain/optimised_emit.h"
#include "brain/run_guard.h"
#include "fixed/units.h"
#include "core/arena.h"

namespace vexor {

using namespace x64;

namespace {

constexpr Reg kArgumentRegisters[kBuiltinMaxArgs] = {kEax, kEbx, kEcx, kEdx, kEsi};
constexpr std::string_view kPickingBuiltin = "visual_picked";
constexpr std::string_view kExecuteBuiltin = "execute";
constexpr int32_t kElementStride = kElementRecordBytes;

// Operators from the tightest binding to the loosest.
constexpr char kPrecedence[] = {'/', '*', '-', '+', '=', kNotEqualChar, '<', '>',
                                kLessEqualChar, kGreaterEqualChar, kOrChar, kAndChar, kXorChar};

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_hex_digit(char c) { return is_digit(c) || (c >= 'a' && c <= 'f'); }
bool is_name_char(char c) { return (c >= 'a' && c <= 'z') || is_digit(c) || c == '_'; }

bool all_digits(std::string_view t) {
  if (t.empty()) return false;
  for (char c : t) {
    if (!is_digit(c)) return false;
  }
  return true;
}

// Decimal or hexadecimal digits to a 32-bit value, wrapping.
uint32_t digits_value(std::string_view t, uint32_t base) {
  uint32_t v = 0;
  for (char c : t) v = v * base + static_cast<uint32_t>(is_digit(c) ? c - '0' : c - 'a' + 10);
  return v;
}

// True when the leading decimal number of t (blanks skipped, optional '-')
// is not zero.
bool leading_number_nonzero(std::string_view t) {
  size_t i = 0;
  while (i < t.size() && t[i] == ' ') ++i;
  if (i < t.size() && t[i] == '-') ++i;
  for (; i < t.size() && is_digit(t[i]); ++i) {
    if (t[i] != '0') return true;
  }
  return false;
}

int32_t temp_address(int k) { return arena_value(&arena().temp_slots[k]); }

// Appends a literal to the string pool with its escapes: \n is a line feed,
// \0 a zero byte, and a leading .\ stands for the project folder.
bool append_string_literal(BrainCompiler& bc, std::string_view literal, int32_t* address) {
  std::string bytes;
  if (literal.starts_with(".\\")) {
    bytes = bc.folder_path;
    literal.remove_prefix(2);
  }
  for (size_t i = 0; i < literal.size(); ++i) {
    if (literal[i] == '\\' && i + 1 < literal.size() && (literal[i + 1] == 'n' || literal[i + 1] == '0')) {
      bytes += literal[i + 1] == 'n' ? '\n' : '\0';
      ++i;
    } else {
      bytes += literal[i];
    }
  }
  Arena& a = arena();
  size_t used = static_cast<size_t>(a.string_pool_used);
  if (used + bytes.size() + 1 > kStringPoolBytes) {
    compile_fail(bc, brain_text::kStringPoolFull);
    return false;
  }
  std::memcpy(a.string_pool + used, bytes.data(), bytes.size());
  a.string_pool[used + bytes.size()] = '\0';
  *address = arena_value(a.string_pool + used);
  a.string_pool_used = static_cast<int32_t>(used + bytes.size() + 1);
  return true;
}

// The next quoted text of the source line not yet taken.
std::string_view next_literal(BrainCompiler& bc) {
  const std::string& s = bc.source_line;
  size_t open = s.find('"', bc.quote_cursor);
  if (open == std::string::npos) return {};
  size_t close = s.find('"', open + 1);
  size_t end = close == std::string::npos ? s.size() : close;
  bc.quote_cursor = close == std::string::npos ? s.size() : close + 1;
  return std::string_view(s).substr(open + 1, end - open - 1);
}

Operand classify_number(std::string_view t) {
  Operand op;
  int32_t value = 0;
  if (read_unit_literal(t, &value)) {
    op.kind = OperandKind::kImmediate;
    op.value = value;
  } else if (t.starts_with("0x") && t.size() > 2) {
    std::string_view digits = t.substr(2);
    for (char c : digits) {
      if (!is_hex_digit(c)) return op;
    }
    op.kind = OperandKind::kImmediate;
    op.value = static_cast<int32_t>(digits_value(digits, 16));
  } else if (all_digits(t)) {
    op.kind = OperandKind::kImmediate;
    op.value = static_cast<int32_t>(digits_value(t, 10));
  }
  return op;
}

// element, element#n, element\n (n > 0).
Operand classify_element(std::string_view t) {
  Operand op;
  constexpr size_t kWord = 7;
  if (t.size() == kWord) {
    op.kind = OperandKind::kElementOffset;
    return op;
  }
  char sign = t[kWord];
  std::string_view digits = t.substr(kWord + 1);
  if ((sign != '#' && sign != kElementBackChar) || !all_digits(digits)) return op;
  uint32_t n = digits_value(digits, 10);
  if (n == 0) return op;
  uint32_t offset = n * static_cast<uint32_t>(kElementStride);
  op.kind = OperandKind::kElementOffset;
  op.value = static_cast<int32_t>(sign == '#' ? offset : 0u - offset);
  return op;
}

Operand classify_plain(BrainCompiler& bc, std::string_view t) {
  Operand op;
  if (t.empty()) return op;
  if (t[0] == '"') {
    if (append_string_literal(bc, next_literal(bc), &op.value)) op.kind = OperandKind::kString;
    return op;
  }
  bool negated = false;
  if (t[0] == kUnaryMinusChar) {
    negated = true;
    t.remove_prefix(1);
  }
  if (t.starts_with("element") && (t.size() < 8 || t[7] != '(')) return classify_element(t);
  if (!t.empty() && t[0] == '@') {
    std::string_view digits = t.substr(1);
    if (!all_digits(digits) || digits.size() > 4) return op;
    uint32_t k = digits_value(digits, 10);
    if (k >= static_cast<uint32_t>(kTempSlotCount)) return op;
    op.kind = OperandKind::kTemporary;
    op.value = temp_address(static_cast<int>(k));
    op.negated = negated;
    return op;
  }
  if ((!t.empty() && t[0] == '0') || leading_number_nonzero(t)) {
    op = classify_number(t);
    if (negated) op.value = static_cast<int32_t>(0u - static_cast<uint32_t>(op.value));
    return op;
  }
  if (const VariableEntry* v = keyword_list_find_variable(bc.keywords, t)) {
    op.kind = OperandKind::kVariable;
    op.value = v->byte_position;
    op.negated = negated;
  }
  return op;
}

// Loads an operand into a register; a negated variable or temporary is
// negated after the load (immediates carry their sign already).
void emit_load(BrainCompiler& bc, Reg r, const Operand& op) {
  CodeCursor& c = bc.code;
  switch (op.kind) {
    case OperandKind::kImmediate:
    case OperandKind::kString:
      emit_mov_ri(c, r, op.value);
      break;
    case OperandKind::kVariable:
      emit_mov_rmd(c, r, kEdi, op.value);
      if (op.negated) emit_neg_r(c, r);
      break;
    case OperandKind::kTemporary:
      emit_mov_rma(c, r, op.value);
      if (op.negated) emit_neg_r(c, r);
      break;
    case OperandKind::kElementOffset:
      emit_mov_rr(c, r, kEdi);
      emit_alu_ri(c, Alu::kAdd, r, op.value);
      break;
    case OperandKind::kError:
      break;
  }
}

// --- the optimising generator's statement --------------------------------------
// When a brain is optimised, the steps below record values in bc.ir instead
// of emitting code; EAX of the reference code becomes ir.acc.

int ir_operand(BrainCompiler& bc, const Operand& op) {
  StatementIr& ir = bc.ir;
  IrNode n;
  switch (op.kind) {
    case OperandKind::kVariable:
      n.op = IrOp::kLoadVar;
      n.value = op.value;
      break;
    case OperandKind::kTemporary: {
      size_t k = static_cast<size_t>(op.value - temp_address(0)) / sizeof(int32_t);
      int v = k < ir.temps.size() ? ir.temps[k] : ir.constant(0);
      return op.negated ? ir.neg(v) : v;
    }
    case OperandKind::kElementOffset:
      n.op = IrOp::kElementAddress;
      n.value = op.value;
      return ir.add(n);
    default:
      return ir.constant(op.value);
  }
  int v = ir.add(n);
  return op.negated ? ir.neg(v) : v;
}

// EAX = operand.
void load_value(BrainCompiler& bc, const Operand& op) {
  if (bc.optimising) bc.ir.acc = ir_operand(bc, op);
  else emit_load(bc, kEax, op);
}

// EAX = -EAX.
void negate_value(BrainCompiler& bc) {
  if (bc.optimising) bc.ir.acc = bc.ir.neg(bc.ir.acc);
  else emit_neg_r(bc.code, kEax);
}

char mirrored(char op) {
  switch (op) {
    case '<': return '>';
    case '>': return '<';
    case kLessEqualChar: return kGreaterEqualChar;
    case kGreaterEqualChar: return kLessEqualChar;
    default: return op;
  }
}

// The operation's value in the arithmetic the reference code has: a
// comparison with a negated variable or temporary on the right negates the
// left value and mirrors the comparison instead.
void record_operation(BrainCompiler& bc, char op, const Operand& right) {
  StatementIr& ir = bc.ir;
  bool immediate = right.kind == OperandKind::kImmediate || right.kind == OperandKind::kString;
  if (!immediate && right.negated && is_comparison_char(op)) {
    Operand plain = right;
    plain.negated = false;
    int left = ir.neg(ir.acc);
    ir.acc = ir.binary(mirrored(op), left, ir_operand(bc, plain));
    return;
  }
  int left = ir.acc;
  ir.acc = ir.binary(op, left, ir_operand(bc, right));
}

// The name "@k" of temporary k, held in place: no heap text per step.
struct TempName {
  char text[12];
  size_t size = 0;
  explicit TempName(int k) {
    char digits[11];
    size_t n = 0;
    uint32_t v = static_cast<uint32_t>(k);
    do {
      digits[n++] = static_cast<char>('0' + v % 10);
      v /= 10;
    } while (v != 0);
    text[size++] = '@';
    while (n > 0) text[size++] = digits[--n];
  }
  std::string_view view() const { return {text, size}; }
};

bool store_temporary(BrainCompiler& bc, std::string_view* name, std::optional<TempName>& slot) {
  if (bc.temp_count >= kTempSlotCount) {
    compile_fail(bc, brain_text::kTempSlotsFull);
    return false;
  }
  if (bc.optimising) bc.ir.temps.push_back(bc.ir.acc);
  else emit_mov_mar(bc.code, temp_address(bc.temp_count), kEax);
  slot.emplace(bc.temp_count);
  *name = slot->view();
  ++bc.temp_count;
  return true;
}

// --- operations ------------------------------------------------------------

Cond comparison_condition(char op, bool mirrored) {
  switch (op) {
    case '=': return Cond::kE;
    case kNotEqualChar: return Cond::kNE;
    case '<': return mirrored ? Cond::kG : Cond::kL;
    case '>': return mirrored ? Cond::kL : Cond::kG;
    case kLessEqualChar: return mirrored ? Cond::kGE : Cond::kLE;
    default: return mirrored ? Cond::kLE : Cond::kGE;  // kGreaterEqualChar
  }
}

bool is_comparison(char op) {
  return op == '=' || op == kNotEqualChar || op == '<' || op == '>' || op == kLessEqualChar ||
         op == kGreaterEqualChar;
}

// `op reg, right` for a right operand in memory (variable or temporary).
void emit_alu_right(CodeCursor& c, Alu alu, Reg r, const Operand& right) {
  if (right.kind == OperandKind::kVariable) emit_alu_rmd(c, alu, r, kEdi, right.value);
  else emit_alu_rma(c, alu, r, right.value);
}

void emit_operation(BrainCompiler& bc, char op, const Operand& right) {
  CodeCursor& c = bc.code;
  bool immediate = right.kind == OperandKind::kImmediate || right.kind == OperandKind::kString;
  bool negated = !immediate && right.negated;
  if (op == '/') {
    emit_load(bc, kEcx, right);
    emit_guarded_divide(c, kDivideByZeroResult);
  } else if (op == '*') {
    if (immediate) {
      emit_imul_rri(c, kEax, kEax, right.value);
    } else {
      if (right.kind == OperandKind::kVariable) emit_imul_rmd(c, kEax, kEdi, right.value);
      else emit_imul_rma(c, kEax, right.value);
      if (negated) emit_neg_r(c, kEax);
    }
  } else if (op == '-' || op == '+') {
    Alu alu = op == '-' ? Alu::kSub : Alu::kAdd;
    if (immediate) {
      emit_alu_ri(c, alu, kEax, right.value);
    } else {
      // a - (-v) is -((-a) - v); likewise for +.
      if (negated) emit_neg_r(c, kEax);
      emit_alu_right(c, alu, kEax, right);
      if (negated) emit_neg_r(c, kEax);
    }
  } else if (is_comparison(op)) {
    emit_mov_rr(c, kEbx, kEax);
    emit_mov_ri(c, kEax, 1);
    if (immediate) {
      emit_alu_ri(c, Alu::kCmp, kEbx, right.value);
    } else {
      if (negated) emit_neg_r(c, kEbx);
      emit_alu_right(c, Alu::kCmp, kEbx, right);
    }
    uint32_t skip = emit_jcc_short(c, comparison_condition(op, negated));
    emit_alu_rr(c, Alu::kXor, kEax, kEax);
    patch_short_here(c, skip);
  } else {
    Alu alu = op == kOrChar ? Alu::kOr : op == kAndChar ? Alu::kAnd : Alu::kXor;
    if (immediate) {
      emit_alu_ri(c, alu, kEax, right.value);
    } else if (!negated) {
      emit_alu_right(c, alu, kEax, right);
    } else {
      emit_load(bc, kEbx, right);
      emit_alu_rr(c, alu, kEax, kEbx);
    }
  }
}

bool compile_binary(BrainCompiler& bc, std::string_view left_text, char op, std::string_view right_text,
                    std::string_view operation) {
  Operand left = classify_operand(bc, left_text);
  if (left.kind == OperandKind::kError) {
    compile_fail(bc, brain_text::unknown_symbol(left_text));
    return false;
  }
  load_value(bc, left);
  if (right_text.empty()) {
    compile_fail(bc, brain_text::operand_expected(operation));
    return false;
  }
  Operand right = classify_operand(bc, right_text);
  if (right.kind == OperandKind::kError) {
    compile_fail(bc, brain_text::unknown_symbol(right_text));
    return false;
  }
  if (right.kind == OperandKind::kElementOffset) {
    compile_fail(bc, brain_text::kElementLeftOperand);
    return false;
  }
  if (bc.optimising) record_operation(bc, op, right);
  else emit_operation(bc, op, right);
  return true;
}

// --- rewriting -------------------------------------------------------------

// The text between a call's brackets split at its commas. Only the first
// kBuiltinMaxArgs pieces are kept; count holds them all, so a wrong count is
// still seen.
struct ArgumentList {
  std::string_view items[kBuiltinMaxArgs];
  size_t count = 0;

  explicit ArgumentList(std::string_view args) {
    if (args.empty()) return;
    size_t start = 0;
    for (;;) {
      size_t comma = args.find(',', start);
      if (count < static_cast<size_t>(kBuiltinMaxArgs)) {
        items[count] = args.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
      }
      ++count;
      if (comma == std::string_view::npos) return;
      start = comma + 1;
    }
  }
  size_t size() const { return count; }
  std::string_view operator[](size_t i) const { return items[i]; }
};

bool compile_call(BrainCompiler& bc, std::string_view name, std::string_view args) {
  int row = keyword_list_find_builtin(bc.keywords, name);
  if (row < 0) {
    compile_fail(bc, brain_text::unknown_function(name));
    return false;
  }
  const BuiltinRow& builtin = bc.keywords.table[row];
  ArgumentList list(args);
  if (static_cast<int>(list.size()) != builtin.args) {
    compile_fail(bc, brain_text::wrong_argument_count(name, builtin.args));
    return false;
  }
  IrNode call;
  call.op = IrOp::kCall;
  call.arg_count = static_cast<int8_t>(list.size());
  for (size_t i = 0; i < list.size(); ++i) {
    Operand op = classify_operand(bc, list[i]);
    if (op.kind == OperandKind::kError) {
      compile_fail(bc, brain_text::unknown_parameter(list[i]));
      return false;
    }
    if (bc.optimising) call.args[i] = ir_operand(bc, op);
    else emit_load(bc, kArgumentRegisters[i], op);
  }
  if (name == kPickingBuiltin) bc.picking_used = true;
  if (bc.optimising && builtin.pure != BuiltinInline::kNone) {
    bc.ir.acc = bc.ir.pure_call(builtin.pure, builtin.handler, call.args, call.arg_count);
    return true;
  }
  if (bc.optimising) {
    call.execute = name == kExecuteBuiltin;
    call.value = bc.keywords.stubs[row];
    call.handler = builtin.handler;
    bc.ir.acc = bc.ir.add(call);
    return true;
  }
  // An execute runs a brain, which may execute more: each counts as work.
  if (name == kExecuteBuiltin) emit_work_check(bc.code);
  emit_call_near(bc.code, reinterpret_cast<const void*>(static_cast<uintptr_t>(
                              static_cast<uint32_t>(bc.keywords.stubs[row]))));
  return true;
}

// Rule 1 asks, for every call argument, where it ends and whether an operator
// character lies inside. Both are read off tables built in one pass over the
// expression, so the complex arguments of a statement are found in time that
// grows with its length alone, however deeply its calls nest.
struct ArgumentMap {
  // end[s]: for an argument starting after position s (an opening bracket or
  // a comma), the first comma or ')' after s at the depth the argument starts
  // at, else the end of the text.
  std::vector<uint32_t> end;
  std::vector<uint32_t> operators;  // operator characters before position i

  explicit ArgumentMap(std::string_view text);
  bool has_operator(size_t from, size_t to) const { return operators[to] != operators[from]; }
};

ArgumentMap::ArgumentMap(std::string_view text) : end(text.size()), operators(text.size() + 1) {
  const size_t n = text.size();
  std::vector<int64_t> depth(n + 1);  // brackets opened minus brackets closed before position i
  for (size_t i = 0; i < n; ++i) {
    char c = text[i];
    depth[i + 1] = depth[i] + (c == '(' || c == '[') - (c == ')' || c == ']');
    operators[i + 1] = operators[i] + (is_operator_char(c) ? 1 : 0);
  }
  // From the right, the nearest comma or ')' so far at each depth (-n..n).
  std::vector<uint32_t> next_stop(2 * n + 1, static_cast<uint32_t>(n));
  auto slot = [n](int64_t d) { return static_cast<size_t>(d + static_cast<int64_t>(n)); };
  for (size_t i = n; i-- > 0;) {
    end[i] = next_stop[slot(depth[i + 1])];
    if (text[i] == ',' || text[i] == ')') next_stop[slot(depth[i])] = static_cast<uint32_t>(i);
  }
}

// An expression whose complex arguments rule 1 is taking, left to right:
// each one is compiled as an expression of its own before this one goes on.
// A stack of frames stands in for the recursion, so deep nesting costs no
// machine stack.
struct ArgumentFrame {
  size_t pos;              // next character of the expression to take in
  size_t end;              // end of this frame's text in the expression
  int temps_before;        // the temporary counter when the frame started
  std::string e = {};      // the text so far, complex arguments replaced
  std::vector<char> open = {};  // brackets open at pos, as rule 1 counts them
  bool rewritten = false;
};

// Rules 2 to 5 over a text that holds no complex argument. No rewrite brings
// back a bracket or an operator, so every search goes on from where the last
// one of its kind stopped instead of from the start.
bool rewrite_expression(BrainCompiler& bc, std::string e, bool rewritten) {
  constexpr size_t kNone = std::string::npos;
  size_t call_from = 0;   // no ')' before this
  size_t group_from = 0;  // no ']' before this
  size_t operator_from[std::size(kPrecedence)] = {};  // kNone once the operator is gone
  // One pass marks the operators the text lacks, instead of a failed search
  // for each; no rewrite brings one back.
  bool present[256] = {};
  for (char c : e) present[static_cast<unsigned char>(c)] = true;
  for (size_t k = 0; k < std::size(kPrecedence); ++k) {
    if (!present[static_cast<unsigned char>(kPrecedence[k])]) operator_from[k] = kNone;
  }
  for (;;) {
    if (bc.failed) return false;
    // Rule 2: the innermost call.
    size_t close = call_from == kNone ? kNone : e.find(')', call_from);
    if (close == kNone) call_from = kNone;
    if (close != kNone) {
      size_t open = e.rfind('(', close);
      if (open == kNone) {
        compile_fail(bc, brain_text::kBracketsNesting);
        return false;
      }
      size_t name_start = open;
      while (name_start > 0 && is_name_char(e[name_start - 1])) --name_start;
      std::string_view name = std::string_view(e).substr(name_start, open - name_start);
      if (name.empty()) {
        compile_fail(bc, brain_text::kSquareBrackets);
        return false;
      }
      if (!compile_call(bc, name, std::string_view(e).substr(open + 1, close - open - 1))) return false;
      if (name_start > 0 && e[name_start - 1] == kUnaryMinusChar) {
        negate_value(bc);
        --name_start;
      }
      std::optional<TempName> slot;
      std::string_view temp;
      if (!store_temporary(bc, &temp, slot)) return false;
      e.replace(name_start, close + 1 - name_start, temp);
      call_from = name_start;
      rewritten = true;
      continue;
    }
    // Rule 3: the innermost [group].
    close = group_from == kNone ? kNone : e.find(']', group_from);
    if (close == kNone) group_from = kNone;
    if (close != kNone) {
      size_t open = e.rfind('[', close);
      if (open == kNone) {
        compile_fail(bc, brain_text::kBracketsNesting);
        return false;
      }
      if (!compile_expression(bc, std::string_view(e).substr(open + 1, close - open - 1))) return false;
      size_t start = open;
      if (start > 0 && e[start - 1] == kUnaryMinusChar) {
        negate_value(bc);
        --start;
      }
      std::optional<TempName> slot;
      std::string_view temp;
      if (!store_temporary(bc, &temp, slot)) return false;
      e.replace(start, close + 1 - start, temp);
      group_from = start;
      rewritten = true;
      continue;
    }
    // Rule 4: the first operation of the tightest operator present.
    bool applied = false;
    for (size_t k = 0; k < std::size(kPrecedence) && !applied; ++k) {
      if (operator_from[k] == kNone) continue;
      char op = kPrecedence[k];
      size_t at = e.find(op, operator_from[k]);
      if (at == kNone) {
        operator_from[k] = kNone;
        continue;
      }
      size_t left = at;
      while (left > 0 && !is_operator_char(e[left - 1])) --left;
      size_t right = at + 1;
      while (right < e.size() && !is_operator_char(e[right])) ++right;
      std::string_view view = e;
      if (!compile_binary(bc, view.substr(left, at - left), op, view.substr(at + 1, right - at - 1),
                          view.substr(left, right - left))) {
        return false;
      }
      std::optional<TempName> slot;
      std::string_view temp;
      if (!store_temporary(bc, &temp, slot)) return false;
      e.replace(left, right - left, temp);
      operator_from[k] = left;
      applied = true;
    }
    if (!applied) break;
    rewritten = true;
  }
  if (rewritten) {
    // What is left must be the temporary of the last step, already in EAX.
    if (e != TempName(bc.temp_count - 1).view()) {
      compile_fail(bc, brain_text::unknown_symbol(e));
      return false;
    }
    return true;
  }
  // Rule 5: a single operand.
  Operand op = classify_operand(bc, e);
  if (op.kind == OperandKind::kError) {
    compile_fail(bc, brain_text::unknown_symbol(e));
    return false;
  }
  load_value(bc, op);
  return true;
}

}  // namespace

bool is_operator_char(char c) {
  switch (c) {
    case '/': case '*': case '-': case '+': case '=': case '!': case '<': case '>': case '$': case '&':
    case kLessEqualChar: case kOrChar: case kXorChar:
      return true;
    default:
      return false;
  }
}

void compile_fail(BrainCompiler& bc, std::string_view message) {
  if (bc.failed) return;
  bc.failed = true;
  bc.compile_error = std::string(message);
}

Operand classify_operand(BrainCompiler& bc, std::string_view text) {
  if (!bc.editor_mode) return classify_plain(bc, text);
  // The virtual editor runs only simple operands: numbers (also written
  // after blanks), texts and element; everything else reads as 0.
  std::string_view trimmed = text;
  while (!trimmed.empty() && trimmed[0] == ' ') trimmed.remove_prefix(1);
  Operand op;
  if (!trimmed.empty() && trimmed[0] == '-' && trimmed.size() > 1) {
    op = classify_plain(bc, trimmed.substr(1));
    op.value = static_cast<int32_t>(0u - static_cast<uint32_t>(op.value));
  } else {
    op = classify_plain(bc, trimmed.size() == text.size() ? text : trimmed);
  }
  bool simple = op.kind == OperandKind::kImmediate ||
                (trimmed.size() == text.size() &&
                 (op.kind == OperandKind::kString || op.kind == OperandKind::kElementOffset));
  if (!simple) op = Operand{OperandKind::kImmediate, 0, false};
  return op;
}

// Rule 1 first: the first call argument (by where it starts) that holds an
// operator character is compiled on its own and replaced by its temporary,
// until no argument holds one; then rules 2 to 5. The argument taken never
// lies inside another argument and later ones start after it, so one pass
// from left to right finds them all in order.
bool compile_expression(BrainCompiler& bc, std::string_view text) {
  // Without a call there is no argument to take: straight to rules 2 to 5.
  if (text.find('(') == std::string_view::npos) return rewrite_expression(bc, std::string(text), false);
  std::optional<ArgumentMap> map;  // built when the first argument turns up
  std::vector<ArgumentFrame> frames;
  frames.push_back({0, text.size(), bc.temp_count});
  for (;;) {
    ArgumentFrame& f = frames.back();
    size_t child = std::string_view::npos, child_end = 0;
    while (f.pos < f.end && child == std::string_view::npos) {
      size_t s = f.pos++;
      char c = text[s];
      f.e += c;
      bool starts_argument = c == '(' || (c == ',' && !f.open.empty() && f.open.back() == '(');
      if (c == '(' || c == '[') f.open.push_back(c);
      if ((c == ')' || c == ']') && !f.open.empty()) f.open.pop_back();
      if (!starts_argument) continue;
      if (!map) map.emplace(text);
      size_t end = std::min<size_t>(map->end[s], f.end);
      if (map->has_operator(s + 1, end)) {
        child = s + 1;
        child_end = end;
      }
    }
    if (child != std::string_view::npos) {
      f.pos = child_end;
      frames.push_back({child, child_end, bc.temp_count});
      continue;
    }
    if (!rewrite_expression(bc, std::move(f.e), f.rewritten)) return false;
    if (frames.size() == 1) return true;
    // The argument's value stands in the enclosing text as a temporary.
    std::optional<TempName> slot;
    std::string_view name;
    if (bc.temp_count == f.temps_before) {
      if (!store_temporary(bc, &name, slot)) return false;
    } else {
      slot.emplace(bc.temp_count - 1);
      name = slot->view();
    }
    frames.pop_back();
    frames.back().e += name;
    frames.back().rewritten = true;
  }
}

// --- statements ------------------------------------------------------------

bool compile_assignment(BrainCompiler& bc, std::string_view target, std::string_view value) {
  Operand t = classify_operand(bc, target);
  if (t.kind != OperandKind::kVariable || t.negated) {
    compile_fail(bc, brain_text::unknown_symbol(target));
    return false;
  }
  if (!compile_expression(bc, value)) return false;
  if (bc.optimising) emit_statement_ir(bc.code, bc.ir, IrSink::kStore, t.value, &bc.vars);
  else emit_mov_mdr(bc.code, kEdi, t.value, kEax);
  return true;
}

bool compile_expression_statement(BrainCompiler& bc, std::string_view text) {
  if (!compile_expression(bc, text)) return false;
  if (bc.optimising) emit_statement_ir(bc.code, bc.ir, IrSink::kDiscard, 0, &bc.vars);
  return true;
}

namespace {

bool control_push(BrainCompiler& bc, uint32_t entry) {
  if (bc.control.depth >= kControlStackCapacity) {
    compile_fail(bc, brain_text::kControlStackFull);
    return false;
  }
  bc.control.entries[bc.control.depth++] = entry;
  return true;
}

// Pops an open block and points its jump here. False at the file marker.
bool close_block(BrainCompiler& bc) {
  uint32_t p = bc.control.depth > 0 ? bc.control.entries[--bc.control.depth] : kControlFileMarker;
  if (p == kControlFileMarker) {
    compile_fail(bc, brain_text::kIfNesting);
    return false;
  }
  patch_u32(bc.code, p - 4, bc.code.pos - p);
  return true;
}

}  // namespace

bool compile_condition(BrainCompiler& bc, std::string_view text) {
  if (!compile_expression(bc, text)) return false;
  if (bc.optimising) {
    emit_statement_ir(bc.code, bc.ir, IrSink::kBranchIfZero, 0, &bc.vars);
  } else {
    emit_alu_ri(bc.code, Alu::kCmp, kEax, 0);
    emit_jcc_near(bc.code, Cond::kE);
  }
  return control_push(bc, bc.code.pos);
}

bool compile_else(BrainCompiler& bc) {
  emit_jmp_near(bc.code);
  if (!close_block(bc)) return false;
  return control_push(bc, bc.code.pos);
}

bool compile_endif(BrainCompiler& bc) { return close_block(bc); }

void compile_editor_call(BrainCompiler& bc, std::string_view text) {
  size_t open = text.find('(');
  size_t close = text.rfind(')');
  if (open == std::string_view::npos || close == std::string_view::npos || close < open) return;
  compile_call(bc, text.substr(0, open), text.substr(open + 1, close - open - 1));
}

}  // namespace vexor
