// The optimising code generator: emits one statement's values in registers
// instead of temporary cells, with constants folded, comparisons fused into
// the branch of an `if`, and division and multiplication by constants done
// with shifts, lea and multiply-high. Every statement leaves its value in
// EAX, as the reference code does, so a brain's result is the same.
#pragma once

#include <cstdint>

#include "brain/statement_ir.h"
#include "brain/x64_emit.h"

namespace vexor {

enum class IrSink : uint8_t {
  kDiscard,       // the value is only left in EAX
  kStore,         // also stored to [EDI + disp]
  kBranchIfZero,  // then a je near whose rel32 is left open
};

// Emits `ir`, whose final value is ir.acc. For kBranchIfZero the open rel32
// ends at the returned code position (as after emit_jcc_near).
uint32_t emit_statement_ir(x64::CodeCursor& c, const StatementIr& ir, IrSink sink, int32_t disp);

// Magic multiplier and shift of signed division by d (2 <= d < 2^31):
// q = (hi32(x * m) [+ x when m < 0]) >> shift, plus 1 when x < 0.
struct DivisionMagic {
  int32_t multiplier;
  int shift;
};
DivisionMagic division_magic(int32_t d);

}  // namespace vexor
