// Internal to the brain compiler: operands, expressions, calls, assignments
// and if/else/endif blocks of one normalised statement.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "brain/brain_compiler.h"

namespace vexor {

enum class OperandKind : int8_t {
  kError = -1,
  kImmediate = 0,
  kVariable = 1,
  kElementOffset = 2,
  kTemporary = 3,
  kString = 4,
};

struct Operand {
  OperandKind kind = OperandKind::kError;
  int32_t value = 0;  // number, byte position, n * 1024 or arena address
  bool negated = false;
};

// Records the first failure of the brain; later ones are dropped.
void compile_fail(BrainCompiler& bc, std::string_view message);

Operand classify_operand(BrainCompiler& bc, std::string_view text);

// Leaves the value in EAX. False on failure (the message is set).
bool compile_expression(BrainCompiler& bc, std::string_view text);
// A statement that is only an expression (a call, or "x=").
bool compile_expression_statement(BrainCompiler& bc, std::string_view text);
bool compile_assignment(BrainCompiler& bc, std::string_view target, std::string_view value);
bool compile_condition(BrainCompiler& bc, std::string_view text);
bool compile_else(BrainCompiler& bc);
bool compile_endif(BrainCompiler& bc);
// An editor line in editor mode: one call with simple operands; failures
// produce no call.
void compile_editor_call(BrainCompiler& bc, std::string_view text);

bool is_operator_char(char c);

}  // namespace vexor
