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

// Element variables kept in registers across the statements of a basic
// block. A variable is loaded once and stays in its register; one written by
// a statement is written back to the record before the next built-in call,
// label, jump, gosub, return or branch, so the record is exactly what the
// reference code leaves whenever anything else can look at it.
struct VarCache {
  static constexpr int kCapacity = 8;
  struct Entry {
    int32_t disp = 0;
    x64::Reg r = x64::kEbx;
    bool dirty = false;
    uint32_t used = 0;  // statement stamp of the last use
  };
  Entry entries[kCapacity];
  int count = 0;
  uint32_t stamp = 0;  // counts statements
  // A statement stored into a kept variable leaves its value there and
  // not in EAX; EAX is only filled where something may read it.
  int8_t eax_from = -1;

  // Forgets every register without writing anything back (a new brain).
  void clear() {
    count = 0;
    eax_from = -1;
  }
};

// Writes the changed variables back; `forget` also drops the registers,
// for code that control can reach from elsewhere.
void flush_var_cache(x64::CodeCursor& c, VarCache& cache, bool forget);

enum class IrSink : uint8_t {
  kDiscard,       // the value is only left in EAX
  kStore,         // also stored to [EDI + disp]
  kBranchIfZero,  // then a je near whose rel32 is left open
};

// Emits `ir`, whose final value is ir.acc. For kBranchIfZero the open rel32
// ends at the returned code position (as after emit_jcc_near).
// `cache` may be null: every variable is then read from and written to the
// record.
uint32_t emit_statement_ir(x64::CodeCursor& c, const StatementIr& ir, IrSink sink, int32_t disp,
                           VarCache* cache = nullptr);

// Magic multiplier and shift of signed division by d (2 <= d < 2^31):
// q = (hi32(x * m) [+ x when m < 0]) >> shift, plus 1 when x < 0.
struct DivisionMagic {
  int32_t multiplier;
  int shift;
};
DivisionMagic division_magic(int32_t d);

}  // namespace vexor
