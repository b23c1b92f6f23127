// The optimising generator's view of one statement: the values the
// rewriting order produces, in the order it produces them. Each value is
// used at most once by a later one (the rewriting names every intermediate
// once and takes it once), so the list is a tree laid out in evaluation
// order; calls keep their place in it, and so does every variable read
// relative to them.
#pragma once

#include <cstdint>
#include <vector>

#include "brain/builtin_table.h"
#include "brain/x64_emit.h"
#include "core/builtin_abi.h"

namespace vexor {

// What any value divided by zero gives.
inline constexpr int32_t kDivideByZeroResult = 2147483647;

enum class IrOp : uint8_t {
  kConst,           // value
  kLoadVar,         // [EDI + value]
  kElementAddress,  // EDI + value
  kNeg,             // -a
  kBinary,          // a op b
  kCall,            // stub at value, args[0..arg_count)
  kPure,            // a built-in computed in line (`pure`), args[0..arg_count)
};

struct IrNode {
  IrOp op = IrOp::kConst;
  char binary = 0;  // operator character of a kBinary
  bool execute = false;  // a call that counts as work
  int8_t arg_count = 0;
  int32_t value = 0;
  int a = -1, b = -1;
  int args[5] = {-1, -1, -1, -1, -1};
  BuiltinHandler handler = nullptr;  // a call's handler, called without its stub
  BuiltinInline pure = BuiltinInline::kNone;  // the form of a kPure
};

struct StatementIr {
  std::vector<IrNode> nodes;
  int acc = -1;              // the value the reference code would hold in EAX
  std::vector<int> temps;    // temporary k of the statement text -> node

  void clear() {
    nodes.clear();
    acc = -1;
    temps.clear();
  }
  int add(const IrNode& n) {
    nodes.push_back(n);
    return static_cast<int>(nodes.size()) - 1;
  }
  int constant(int32_t v) { return add({IrOp::kConst, 0, false, 0, v}); }
  // Folds constants with the arithmetic of the rewriting order.
  int neg(int a);
  int binary(char op, int a, int b);
  // A call of a built-in with an inline form: arithmetic forms become
  // operations, calls with constant arguments their value (the handler
  // depends on nothing else), the rest a kPure node.
  int pure_call(BuiltinInline form, BuiltinHandler handler, const int* args, int arg_count);
};

// The arithmetic of one operation of the rewriting order on two values:
// 32-bit wrap-around, truncating division with x / 0 = 2147483647 and
// x / -1 a wrapping negation, comparisons giving 0 or 1.
int32_t fold_binary(char op, int32_t l, int32_t r);
bool is_comparison_char(char op);
x64::Cond comparison_cond(char op);

}  // namespace vexor
