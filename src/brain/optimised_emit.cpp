#include "brain/optimised_emit.h"

#include <array>
#include <climits>

#include "brain/brain_compiler.h"
#include "brain/run_guard.h"
#include "core/arena.h"

namespace vexor {

using namespace x64;

namespace {

constexpr Reg kArgumentRegisters[5] = {kEax, kEbx, kEcx, kEdx, kEsi};
// Values live in these; EAX, ECX and EDX stay free as scratch and EBX, ESI
// as argument registers. The first four are not kept across a call.
constexpr Reg kCallerSaved[] = {kR8, kR9, kR10, kR11};
constexpr Reg kCalleeSaved[] = {kR12, kR13, kR14, kR15, kEbp};
// Registers variables are kept in, the argument registers first: statements
// without calls never use them for anything else.
constexpr Reg kCacheOrder[] = {kEbx, kEsi, kEbp, kR15, kR14, kR13, kR12, kR11, kR10, kR9, kR8};

// Where a value is while the statement is emitted.
struct Loc {
  // kCached: a variable's register, read only.
  enum Kind : uint8_t { kNone, kImm, kReg, kVar, kElem, kCell, kCached } kind = kNone;
  int32_t v = 0;  // immediate, displacement, element offset or cell address
  Reg r = kEax;
};

bool is_power_of_two(uint32_t v) { return v != 0 && (v & (v - 1)) == 0; }
uint8_t log2_of(uint32_t v) { return static_cast<uint8_t>(__builtin_ctz(v)); }

class Emitter {
 public:
  Emitter(CodeCursor& c, const StatementIr& ir, VarCache* cache)
      : c_(c), ir_(ir), loc_(ir.nodes.size()), live_(ir.nodes.size()), cache_(cache) {
    owner_.fill(-1);
    cached_.fill(0);
  }

  uint32_t run(IrSink sink, int32_t disp) {
    const int last = ir_.acc;
    if (last < 0) return c_.pos;
    start_cache(sink, disp);
    for (int n = 0; n <= last; ++n) {
      if (sink == IrSink::kBranchIfZero && n == last && fused_branch(n)) return c_.pos;
      node(n);
    }
    if (sink == IrSink::kStore && store_kept(last, disp)) return c_.pos;
    to_eax(last);
    if (cache_) cache_->eax_from = -1;
    if (sink == IrSink::kStore) store(disp);
    if (sink != IrSink::kBranchIfZero) return c_.pos;
    emit_test_rr(c_, kEax, kEax);
    return branch_if(Cond::kE);
  }

 private:
  CodeCursor& c_;
  const StatementIr& ir_;
  std::vector<Loc> loc_;
  std::vector<char> live_;
  std::array<int, 16> owner_;
  int next_cell_ = 0;
  VarCache* cache_;                // null: variables live in the record only
  std::array<char, 16> cached_;   // registers holding a variable

  static bool cacheable_disp(int32_t d) { return (d & 3) == 0; }

  // A statement with a call, or one touching a variable at an odd offset
  // that could overlap a kept one, starts from the record.
  void start_cache(IrSink sink, int32_t disp) {
    if (!cache_) return;
    bool plain = sink != IrSink::kStore || cacheable_disp(disp);
    for (const IrNode& x : ir_.nodes) {
      if (x.op == IrOp::kCall || (x.op == IrOp::kLoadVar && !cacheable_disp(x.value))) plain = false;
    }
    if (!plain) {
      flush_var_cache(c_, *cache_, true);
      cache_ = nullptr;
      return;
    }
    ++cache_->stamp;
    for (int i = 0; i < cache_->count; ++i) cached_[cache_->entries[i].r] = 1;
  }

  VarCache::Entry* find_cached(int32_t d) {
    for (int i = 0; i < cache_->count; ++i)
      if (cache_->entries[i].disp == d) return &cache_->entries[i];
    return nullptr;
  }

  // A register for variable d: a free one, else the least recently used
  // variable's not read by this statement (written back first).
  VarCache::Entry* new_cached(int32_t d) {
    VarCache& vc = *cache_;
    VarCache::Entry* e = nullptr;
    if (vc.count < VarCache::kCapacity) {
      for (Reg r : kCacheOrder) {
        if (free_reg(r)) {
          e = &vc.entries[vc.count++];
          e->r = r;
          cached_[r] = 1;
          break;
        }
      }
    } else {
      for (int i = 0; i < vc.count; ++i) {
        VarCache::Entry& x = vc.entries[i];
        if (x.used != vc.stamp && (!e || x.used < e->used)) e = &x;
      }
      if (e && e->dirty) emit_mov_mdr(c_, kEdi, e->disp, e->r);
    }
    if (!e) return nullptr;
    e->disp = d;
    e->dirty = false;
    e->used = vc.stamp;
    return e;
  }

  void load_var(int n, int32_t d) {
    if (cache_) {
      // A variable that is the whole value goes straight to EAX.
      VarCache::Entry* e = find_cached(d);
      if (!e && n != ir_.acc && (e = new_cached(d)) != nullptr) emit_mov_rmd(c_, e->r, kEdi, d);
      if (e) {
        e->used = cache_->stamp;
        set(n, {Loc::kCached, 0, e->r});
        return;
      }
    }
    set(n, {Loc::kVar, d});
  }

  // Value n becomes kept variable d, EAX follows later; false when d is
  // not kept.
  bool store_kept(int n, int32_t d) {
    VarCache::Entry* e = cache_ ? find_cached(d) : nullptr;
    if (!e) return false;
    load(e->r, take(n));
    e->dirty = true;
    e->used = cache_->stamp;
    cache_->eax_from = static_cast<int8_t>(e->r);
    return true;
  }

  // The statement's value, in EAX, becomes variable d, which is not kept
  // (a variable only written gains nothing from a register).
  void store(int32_t d) { emit_mov_mdr(c_, kEdi, d, kEax); }

  // The jump of an `if`: changed variables go back to the record first
  // (moves leave the flags alone); the fall-through keeps the registers.
  uint32_t branch_if(Cond cond) {
    if (cache_) flush_var_cache(c_, *cache_, false);
    return emit_jcc_near(c_, cond);
  }

  void set(int n, Loc l) {
    loc_[n] = l;
    live_[n] = 1;
    if (l.kind == Loc::kReg) owner_[l.r] = n;
  }

  // Takes a value for its one use; its register is free once the caller
  // has emitted the use.
  Loc take(int n) {
    live_[n] = 0;
    Loc l = loc_[n];
    if (l.kind == Loc::kReg) owner_[l.r] = -1;
    return l;
  }

  bool free_reg(Reg r) const { return owner_[r] < 0 && !cached_[r]; }

  // From the last cell down: reference statements use the first ones.
  int32_t next_cell() {
    int k = kTempSlotCount - 1 - next_cell_++ % kTempSlotCount;
    return arena_value(&arena().temp_slots[k]);
  }

  void spill(Reg r) {
    int n = owner_[r];
    int32_t cell = next_cell();
    emit_mov_mar(c_, cell, r);
    owner_[r] = -1;
    loc_[n] = Loc{Loc::kCell, cell};
  }

  Reg alloc() {
    for (Reg r : kCallerSaved)
      if (free_reg(r)) return r;
    for (Reg r : kCalleeSaved)
      if (free_reg(r)) return r;
    // Deep expressions: the oldest value goes to a cell. At most six of
    // these registers keep variables, so some hold values.
    Reg oldest = kEax;
    auto older = [&](Reg r) {
      if (owner_[r] >= 0 && (oldest == kEax || owner_[r] < owner_[oldest])) oldest = r;
    };
    for (Reg r : kCallerSaved) older(r);
    for (Reg r : kCalleeSaved) older(r);
    spill(oldest);
    return oldest;
  }

  void load(Reg r, const Loc& l) {
    switch (l.kind) {
      case Loc::kImm: emit_mov_ri(c_, r, l.v); break;
      case Loc::kReg:
      case Loc::kCached: if (l.r != r) emit_mov_rr(c_, r, l.r); break;
      case Loc::kVar: emit_mov_rmd(c_, r, kEdi, l.v); break;
      case Loc::kElem: emit_lea_rmd(c_, r, kEdi, l.v); break;
      case Loc::kCell: emit_mov_rma(c_, r, l.v); break;
      case Loc::kNone: break;
    }
  }

  // A register holding value a that node n may overwrite.
  Reg own(int a, int n) {
    Loc l = take(a);
    if (l.kind == Loc::kReg) {
      owner_[l.r] = n;
      return l.r;
    }
    Reg r = alloc();
    owner_[r] = n;
    load(r, l);
    return r;
  }

  void to_eax(int n) { load(kEax, take(n)); }

  // op r, right (right taken); an element address on the right cannot occur.
  void alu(Alu op, Reg r, const Loc& right) {
    switch (right.kind) {
      case Loc::kImm: emit_alu_ri(c_, op, r, right.v); break;
      case Loc::kReg:
      case Loc::kCached: emit_alu_rr(c_, op, r, right.r); break;
      case Loc::kVar: emit_alu_rmd(c_, op, r, kEdi, right.v); break;
      case Loc::kCell: emit_alu_rma(c_, op, r, right.v); break;
      default:
        load(kEax, right);
        emit_alu_rr(c_, op, r, kEax);
        break;
    }
  }

  void node(int n) {
    const IrNode& x = ir_.nodes[n];
    switch (x.op) {
      case IrOp::kConst: set(n, {Loc::kImm, x.value}); break;
      case IrOp::kLoadVar: load_var(n, x.value); break;
      case IrOp::kElementAddress: set(n, {Loc::kElem, x.value}); break;
      case IrOp::kNeg: {
        Reg r = own(x.a, n);
        emit_neg_r(c_, r);
        set(n, {Loc::kReg, 0, r});
        break;
      }
      case IrOp::kBinary: binary(n, x); break;
      case IrOp::kCall: call(n, x); break;
      case IrOp::kPure: pure(n, x); break;
    }
  }

  // A register holding l for reading: its own when it has one, else
  // `scratch` loaded with it.
  Reg read_reg(const Loc& l, Reg scratch) {
    if (l.kind == Loc::kReg || l.kind == Loc::kCached) return l.r;
    load(scratch, l);
    return scratch;
  }

  // l as an operand alu() takes without touching EAX: an element address
  // goes to `scratch` first.
  Loc operand(const Loc& l, Reg scratch) {
    if (l.kind != Loc::kElem) return l;
    load(scratch, l);
    return {Loc::kReg, 0, scratch};
  }

  // Built-ins computed in line, with the handlers' edge cases. EAX, ECX and
  // EDX serve as scratch; nothing here is a call, so kept variables stay.
  void pure(int n, const IrNode& x) {
    switch (x.pure) {
      case BuiltinInline::kAbs: {
        // neg leaves the sign set for positive values and for INT_MIN,
        // which both keep their value.
        Reg r = own(x.args[0], n);
        emit_mov_rr(c_, kEax, r);
        emit_neg_r(c_, r);
        emit_cmov_rr(c_, Cond::kS, r, kEax);
        set(n, {Loc::kReg, 0, r});
        return;
      }
      case BuiltinInline::kFactor512: {
        if (loc_[x.args[1]].kind == Loc::kReg && loc_[x.args[0]].kind != Loc::kReg) {
          own_product(n, x.args[1], x.args[0]);
        } else {
          own_product(n, x.args[0], x.args[1]);
        }
        Reg r = loc_[n].r;
        emit_shift_ri(c_, Shift::kSar, r, 9);
        emit_alu_rr(c_, Alu::kXor, kEax, kEax);
        emit_alu_ri(c_, Alu::kCmp, r, -1);
        emit_cmov_rr(c_, Cond::kE, r, kEax);
        return;
      }
      default: break;
    }
    // Three arguments: the result's register is found while they still
    // hold theirs, so it is none of them.
    Reg r = alloc();
    owner_[r] = n;
    Loc v = take(x.args[0]), lo = take(x.args[1]), hi = take(x.args[2]);
    if (x.pure == BuiltinInline::kBetween) between(r, v, lo, hi);
    else if (x.pure == BuiltinInline::kLimit) limit(r, v, lo, hi);
    else wrap(r, v, lo, hi);
    set(n, {Loc::kReg, 0, r});
  }

  // Value n = a * b in a register of its own (low 32 bits).
  void own_product(int n, int a, int b) {
    Reg r = own(a, n);
    multiply(r, take(b));
    set(n, {Loc::kReg, 0, r});
  }

  // -1 when lo <= v <= hi, else 0.
  void between(Reg r, const Loc& v, const Loc& lo, const Loc& hi) {
    Reg vr = read_reg(v, kEdx);
    Loc low = operand(lo, kEax), high = operand(hi, kEcx);
    alu(Alu::kCmp, vr, low);
    emit_setcc_r8(c_, Cond::kL, kEax);
    alu(Alu::kCmp, vr, high);
    emit_setcc_r8(c_, Cond::kG, kEcx);
    emit_movzx_r8(c_, r, kEax);
    emit_movzx_r8(c_, kEcx, kEcx);
    emit_alu_rr(c_, Alu::kOr, r, kEcx);  // 1 outside, 0 inside
    emit_alu_ri(c_, Alu::kSub, r, 1);
  }

  // lo when v < lo, else hi when v >= hi, else v: the lo test decides last.
  void limit(Reg r, const Loc& v, const Loc& lo, const Loc& hi) {
    Reg vr = read_reg(v, kEdx);
    Reg lr = read_reg(lo, kEcx);
    Reg hr = read_reg(hi, kEax);
    emit_mov_rr(c_, r, vr);
    emit_alu_rr(c_, Alu::kCmp, vr, hr);
    emit_cmov_rr(c_, Cond::kGE, r, hr);
    emit_alu_rr(c_, Alu::kCmp, vr, lr);
    emit_cmov_rr(c_, Cond::kL, r, lr);
  }

  // hi when lo >= hi; v when lo <= v <= hi; else lo plus the non-negative
  // remainder of v - lo by the span hi - lo + 1, both taken in 64 bits
  // since the span may exceed the 32-bit range.
  void wrap(Reg r, const Loc& v, const Loc& lo, const Loc& hi) {
    load(kEdx, v);
    load(kEcx, lo);
    load(r, hi);
    emit_alu_rr(c_, Alu::kCmp, kEcx, r);
    uint32_t empty = emit_jcc_short(c_, Cond::kGE);
    emit_alu_rr(c_, Alu::kCmp, kEdx, kEcx);
    uint32_t below = emit_jcc_short(c_, Cond::kL);
    emit_alu_rr(c_, Alu::kCmp, kEdx, r);
    uint32_t above = emit_jcc_short(c_, Cond::kG);
    emit_mov_rr(c_, r, kEdx);
    uint32_t inside = emit_jmp_short(c_);
    patch_short_here(c_, below);
    patch_short_here(c_, above);
    emit_movsxd(c_, kEax, kEdx);
    emit_movsxd(c_, kEdx, kEcx);
    emit_alu64_rr(c_, Alu::kSub, kEax, kEdx);  // v - lo
    emit_movsxd(c_, r, r);
    emit_alu64_rr(c_, Alu::kSub, r, kEdx);
    emit_alu64_ri8(c_, Alu::kAdd, r, 1);       // span, at least 2
    emit_cqo(c_);
    emit_idiv64_r(c_, r);
    emit_alu64_ri8(c_, Alu::kCmp, kEdx, 0);
    uint32_t positive = emit_jcc_short(c_, Cond::kGE);
    emit_alu64_rr(c_, Alu::kAdd, kEdx, r);
    patch_short_here(c_, positive);
    emit_alu_rr(c_, Alu::kAdd, kEdx, kEcx);
    emit_mov_rr(c_, r, kEdx);
    patch_short_here(c_, empty);
    patch_short_here(c_, inside);
  }

  void binary(int n, const IrNode& x) {
    char op = x.binary;
    int a = x.a, b = x.b;
    bool commutes = op == '+' || op == '*' || op == kOrChar || op == kAndChar || op == kXorChar;
    // Keep the register operand on the left where the order does not matter.
    if (commutes && loc_[a].kind != Loc::kReg && loc_[b].kind == Loc::kReg) std::swap(a, b);
    if (op == '/') return divide(n, a, b);
    if (is_comparison_char(op)) {
      Reg r = compare(n, a, b);
      emit_setcc_r8(c_, comparison_cond(op), kEax);
      emit_movzx_r8(c_, r, kEax);
      set(n, {Loc::kReg, 0, r});
      return;
    }
    Reg r = own(a, n);
    Loc right = take(b);
    if (op == '*') {
      multiply(r, right);
    } else {
      Alu kind = op == '+' ? Alu::kAdd : op == '-' ? Alu::kSub : op == kOrChar ? Alu::kOr
                 : op == kAndChar ? Alu::kAnd : Alu::kXor;
      bool no_op = right.kind == Loc::kImm && right.v == 0 && kind != Alu::kAnd;
      if (!no_op) alu(kind, r, right);
    }
    set(n, {Loc::kReg, 0, r});
  }

  // A register for the 0 or 1 of comparing a with b; the flags are set.
  Reg compare(int n, int a, int b) {
    if (loc_[a].kind == Loc::kCached) {
      // A kept variable is compared where it is; the result gets its own
      // register (finding one may spill, which leaves the flags alone).
      Reg left = take(a).r;
      alu(Alu::kCmp, left, take(b));
      Reg r = alloc();
      owner_[r] = n;
      return r;
    }
    Reg r = own(a, n);
    alu(Alu::kCmp, r, take(b));
    return r;
  }

  // The last node of an `if` condition: compare and jump on the flags; EAX
  // still receives the 0 or 1 the condition's value is.
  bool fused_branch(int n) {
    const IrNode& x = ir_.nodes[n];
    if (x.op != IrOp::kBinary || !is_comparison_char(x.binary)) return false;
    Reg r = compare(n, x.a, x.b);
    owner_[r] = -1;
    Cond cond = comparison_cond(x.binary);
    emit_setcc_r8(c_, cond, kEax);
    emit_movzx_r8(c_, kEax, kEax);
    if (cache_) cache_->eax_from = -1;
    branch_if(negate_cond(cond));
    return true;
  }

  void multiply(Reg r, const Loc& right) {
    if (right.kind != Loc::kImm) {
      if (right.kind == Loc::kReg || right.kind == Loc::kCached) emit_imul_rr(c_, r, right.r);
      else if (right.kind == Loc::kVar) emit_imul_rmd(c_, r, kEdi, right.v);
      else if (right.kind == Loc::kCell) emit_imul_rma(c_, r, right.v);
      else if (right.kind == Loc::kElem) {
        load(kEax, right);  // an element address as a built-in's factor
        emit_imul_rr(c_, r, kEax);
      }
      return;
    }
    const int32_t k = right.v;
    const uint32_t uk = static_cast<uint32_t>(k);
    bool lea_ok = (r & 7) != 5;  // no disp-free base form for EBP / R13
    if (k == 0) emit_alu_rr(c_, Alu::kXor, r, r);
    else if (k == 1) return;
    else if (k == -1) emit_neg_r(c_, r);
    else if (is_power_of_two(uk)) emit_shift_ri(c_, Shift::kShl, r, log2_of(uk));
    else if (lea_ok && (k == 3 || k == 5 || k == 9)) emit_lea_rrs(c_, r, r, r, static_cast<uint8_t>(k - 1));
    else emit_imul_rri(c_, r, r, k);
  }

  void divide(int n, int a, int b) {
    if (loc_[b].kind != Loc::kImm) {
      load(kEax, take(a));
      Loc right = take(b);
      load(kEcx, right);
      emit_guarded_divide(c_, kDivideByZeroResult);
      Reg r = alloc();
      emit_mov_rr(c_, r, kEax);
      set(n, {Loc::kReg, 0, r});
      return;
    }
    const int32_t d = take(b).v;
    if (d == 0) {
      take(a);
      set(n, {Loc::kImm, kDivideByZeroResult});
      return;
    }
    Reg r = own(a, n);
    if (d == INT_MIN) {
      // Only INT_MIN itself reaches a quotient of 1.
      emit_alu_ri(c_, Alu::kCmp, r, INT_MIN);
      emit_setcc_r8(c_, Cond::kE, kEax);
      emit_movzx_r8(c_, r, kEax);
    } else if (d != 1) {
      int32_t ad = d < 0 ? -d : d;
      if (ad != 1) divide_positive(r, ad);
      if (d < 0) emit_neg_r(c_, r);
    }
    set(n, {Loc::kReg, 0, r});
  }

  // r = r / d truncating, 2 <= d < 2^31.
  void divide_positive(Reg r, int32_t d) {
    if (is_power_of_two(static_cast<uint32_t>(d))) {
      uint8_t k = log2_of(static_cast<uint32_t>(d));
      // Negative dividends are biased by d - 1 so the shift truncates.
      emit_mov_rr(c_, kEax, r);
      if (k > 1) emit_shift_ri(c_, Shift::kSar, kEax, 31);
      emit_shift_ri(c_, Shift::kShr, kEax, static_cast<uint8_t>(32 - k));
      emit_alu_rr(c_, Alu::kAdd, r, kEax);
      emit_shift_ri(c_, Shift::kSar, r, k);
      return;
    }
    DivisionMagic m = division_magic(d);
    emit_movsxd(c_, kEax, r);
    emit_imul64_rri(c_, kEax, kEax, m.multiplier);
    if (m.multiplier < 0) {
      emit_shift64_ri(c_, Shift::kSar, kEax, 32);
      emit_alu_rr(c_, Alu::kAdd, kEax, r);
      if (m.shift) emit_shift_ri(c_, Shift::kSar, kEax, static_cast<uint8_t>(m.shift));
    } else {
      emit_shift64_ri(c_, Shift::kSar, kEax, static_cast<uint8_t>(32 + m.shift));
    }
    // r = quotient + (r < 0)
    emit_shift_ri(c_, Shift::kShr, r, 31);
    emit_alu_rr(c_, Alu::kAdd, r, kEax);
  }

  // Values still wanted after the call move to registers the handler keeps
  // (or to cells); a variable read stays before the call.
  void keep_across_call() {
    for (size_t n = 0; n < loc_.size(); ++n) {
      if (!live_[n]) continue;
      Loc& l = loc_[n];
      bool caller_saved = l.kind == Loc::kReg && l.r >= kR8 && l.r <= kR11;
      if (!caller_saved && l.kind != Loc::kVar && l.kind != Loc::kElem) continue;
      Reg to = kEax;
      for (Reg r : kCalleeSaved) {
        if (free_reg(r)) {
          to = r;
          break;
        }
      }
      if (l.kind == Loc::kElem) continue;  // EDI survives the call
      if (to == kEax) {
        load(kEax, l);
        int32_t cell = next_cell();
        emit_mov_mar(c_, cell, kEax);
        if (l.kind == Loc::kReg) owner_[l.r] = -1;
        l = Loc{Loc::kCell, cell};
        continue;
      }
      load(to, l);
      if (l.kind == Loc::kReg) owner_[l.r] = -1;
      l = Loc{Loc::kReg, 0, to};
      owner_[to] = static_cast<int>(n);
    }
  }

  // What the built-in's stub does, in line: the arguments go straight to
  // the C++ argument registers. Only R8..R15 and EBP hold values here, and
  // a1 and a5 are read before R8 and EDI are written.
  void call_handler(const IrNode& x, const Loc* args) {
    constexpr Reg kHandlerArgs[] = {kEdi, kEsi, kEdx, kEcx, kR8};
    for (int i = 1; i < x.arg_count && i < 4; ++i) load(kHandlerArgs[i], args[i]);
    if (x.arg_count > 0) load(kEax, args[0]);
    if (x.arg_count > 4) load(kR8, args[4]);
    if (x.execute) emit_work_check(c_);
    emit_mov_rr(c_, kR9, kEdi);  // self
    emit_push64(c_, kEbp);
    emit_mov64_rr(c_, kEbp, kEsp);
    emit_push64(c_, kEdi);
    emit_alu64_ri8(c_, Alu::kAnd, kEsp, -16);  // gosubs leave any 8-byte alignment
    if (x.arg_count > 0) emit_mov_rr(c_, kEdi, kEax);
    emit_mov64_ri(c_, kEax, reinterpret_cast<uint64_t>(x.handler));
    emit_call64_r(c_, kEax);
    emit_mov64_rmd(c_, kEdi, kEbp, -8);
    emit_leave(c_);
  }

  void call(int n, const IrNode& x) {
    // The arguments keep their registers until they are loaded, so nothing
    // kept across the call moves into one of them.
    for (int i = 0; i < x.arg_count; ++i) live_[x.args[i]] = 0;
    keep_across_call();
    Loc args[5];
    for (int i = 0; i < x.arg_count; ++i) args[i] = take(x.args[i]);
    if (x.handler) {
      call_handler(x, args);
    } else {
      for (int i = 0; i < x.arg_count; ++i) load(kArgumentRegisters[i], args[i]);
      if (x.execute) emit_work_check(c_);
      emit_call_near(c_, reinterpret_cast<const void*>(static_cast<uintptr_t>(static_cast<uint32_t>(x.value))));
    }
    Reg r = alloc();
    emit_mov_rr(c_, r, kEax);
    set(n, {Loc::kReg, 0, r});
  }
};

}  // namespace

DivisionMagic division_magic(int32_t d) {
  const uint32_t two31 = 0x80000000u;
  const uint32_t ad = static_cast<uint32_t>(d);
  const uint32_t t = two31;
  const uint32_t anc = t - 1 - t % ad;
  int p = 31;
  uint32_t q1 = two31 / anc, r1 = two31 - q1 * anc;
  uint32_t q2 = two31 / ad, r2 = two31 - q2 * ad;
  uint32_t delta;
  do {
    ++p;
    q1 *= 2;
    r1 *= 2;
    if (r1 >= anc) {
      ++q1;
      r1 -= anc;
    }
    q2 *= 2;
    r2 *= 2;
    if (r2 >= ad) {
      ++q2;
      r2 -= ad;
    }
    delta = ad - r2;
  } while (q1 < delta || (q1 == delta && r1 == 0));
  return {static_cast<int32_t>(q2 + 1), p - 32};
}

uint32_t emit_statement_ir(CodeCursor& c, const StatementIr& ir, IrSink sink, int32_t disp, VarCache* cache) {
  return Emitter(c, ir, cache).run(sink, disp);
}

void flush_var_cache(CodeCursor& c, VarCache& cache, bool forget) {
  if (cache.eax_from >= 0) emit_mov_rr(c, kEax, static_cast<Reg>(cache.eax_from));
  cache.eax_from = -1;
  for (int i = 0; i < cache.count; ++i) {
    VarCache::Entry& e = cache.entries[i];
    if (e.dirty) emit_mov_mdr(c, kEdi, e.disp, e.r);
    e.dirty = false;
  }
  if (forget) cache.count = 0;
}

}  // namespace vexor
