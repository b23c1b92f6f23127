/*
 * Builds and simplifies one statement's node list. neg, binary and pure_call fold constant
 * operands by overwriting an existing node and returning its index; otherwise they append a new
 * node through add. fold_binary gives the folding arithmetic, and is_comparison_char and
 * comparison_cond map the same operator characters to x64 condition codes.
 */
#include "brain/statement_ir.h"

#include "brain/brain_compiler.h"

namespace vexor {

namespace {

// Wrapping arithmetic goes through uint32_t and back, because signed overflow is undefined in C++;
// for example INT_MAX + 1 becomes INT_MIN.
uint32_t u(int32_t v) { return static_cast<uint32_t>(v); }
int32_t s(uint32_t v) { return static_cast<int32_t>(v); }

}  // namespace

bool is_comparison_char(char op) {
  return op == '=' || op == kNotEqualChar || op == '<' || op == '>' || op == kLessEqualChar ||
         op == kGreaterEqualChar;
}

x64::Cond comparison_cond(char op) {
  using x64::Cond;
  switch (op) {
    case '=': return Cond::kE;
    case kNotEqualChar: return Cond::kNE;
    case '<': return Cond::kL;
    case '>': return Cond::kG;
    case kLessEqualChar: return Cond::kLE;
    // Any character not listed above, including kGreaterEqualChar, maps to kGE.
    default: return Cond::kGE;
  }
}

int32_t fold_binary(char op, int32_t l, int32_t r) {
  switch (op) {
    case '/':
      if (r == 0) return kDivideByZeroResult;
      // INT_MIN / -1 would overflow, so division by -1 is a wrapping negation instead and INT_MIN
      // stays INT_MIN, matching emit_guarded_divide.
      if (r == -1) return s(0u - u(l));
      return l / r;
    case '*': return s(u(l) * u(r));
    case '-': return s(u(l) - u(r));
    case '+': return s(u(l) + u(r));
    // Comparisons yield 0 or 1 through the bool-to-int conversion.
    case '=': return l == r;
    case kNotEqualChar: return l != r;
    case '<': return l < r;
    case '>': return l > r;
    case kLessEqualChar: return l <= r;
    case kGreaterEqualChar: return l >= r;
    case kOrChar: return l | r;
    case kAndChar: return l & r;
    default: return l ^ r;  // kXorChar
  }
}

int StatementIr::neg(int a) {
  // The constant is negated in its own node, so no node is appended and the returned index is a
  // itself.
  if (nodes[a].op == IrOp::kConst) {
    nodes[a].value = s(0u - u(nodes[a].value));
    return a;
  }
  IrNode n;
  n.op = IrOp::kNeg;
  n.a = a;
  return add(n);
}

int StatementIr::binary(char op, int a, int b) {
  if (nodes[a].op == IrOp::kConst && nodes[b].op == IrOp::kConst) {
    // The folded value replaces a's node, and b's node stays in the list with nothing referring to
    // it.
    nodes[a].value = fold_binary(op, nodes[a].value, nodes[b].value);
    return a;
  }
  IrNode n;
  n.op = IrOp::kBinary;
  n.binary = op;
  n.a = a;
  n.b = b;
  return add(n);
}

int StatementIr::pure_call(BuiltinInline form, BuiltinHandler handler, const int* args, int arg_count) {
  switch (form) {
    case BuiltinInline::kSum: return binary('+', args[0], args[1]);
    case BuiltinInline::kSubtract: return binary('-', args[0], args[1]);
    case BuiltinInline::kMultiply: return binary('*', args[0], args[1]);
    case BuiltinInline::kDivide: return binary('/', args[0], args[1]);
    default: break;
  }
  // Zero-initialised, so the handler receives 0 for every argument position at or past arg_count.
  int32_t values[kBuiltinMaxArgs] = {};
  bool constant_args = true;
  for (int i = 0; i < arg_count; ++i) {
    if (nodes[args[i]].op != IrOp::kConst) constant_args = false;
    else values[i] = nodes[args[i]].value;
  }
  // With no arguments the call is never folded and becomes a kPure node.
  if (constant_args && arg_count > 0) {
    nodes[args[0]].value = handler(values[0], values[1], values[2], values[3], values[4], 0);
    return args[0];
  }
  IrNode n;
  n.op = IrOp::kPure;
  n.pure = form;
  n.arg_count = static_cast<int8_t>(arg_count);
  for (int i = 0; i < arg_count; ++i) n.args[i] = args[i];
  return add(n);
}

}  // namespace vexor
