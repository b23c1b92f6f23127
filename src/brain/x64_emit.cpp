/*
 * Encodes x86-64 instructions byte by byte into a CodeCursor. Each byte goes through emit_u8,
 * which writes nothing past limit and sets overflow, so a caller can emit a whole sequence and
 * check overflow once. An instruction is built from an optional REX prefix (emit_rex), opcode
 * bytes, a ModRM byte for register, [base + disp32] or absolute disp32 operands, and little-endian
 * immediates. Forward jumps are emitted with a zero displacement and return its position, which
 * patch_short_here or patch_u32 fill in once the target is reached; emit_guarded_divide shows the
 * pattern.
 */
#include "brain/x64_emit.h"

namespace vexor::x64 {

namespace {

// ModRM mod values: 00 memory without displacement, 10 memory with disp32, 11 register to
// register.
constexpr uint8_t kModIndirect = 0 << 6;
constexpr uint8_t kModDisp32 = 2 << 6;
constexpr uint8_t kModRegister = 3 << 6;
constexpr uint8_t kRmSib = 4;          // rm field that announces a SIB byte
// In 64-bit mode, mod 00 with rm 101 is RIP-relative, so an absolute address is instead named
// through a SIB byte whose index and base fields both mean none.
constexpr uint8_t kSibNoBase = 0x25;   // no index, no base: absolute disp32
// A base whose low bits are 100 (rsp or r12) collides with the SIB escape in rm, so that base must
// be restated in a SIB byte.
constexpr uint8_t kSibBaseOnly = 0x24; // no index, base in the low bits (rsp / r12)
constexpr uint8_t kRexR = 0x04;
constexpr uint8_t kRexB = 0x01;

// Register numbers 8 to 15 keep their fourth bit in REX.R or REX.B; only the low three bits go
// into ModRM.
uint8_t low3(unsigned r) { return static_cast<uint8_t>(r & 7); }

// A REX prefix when the operand size is 64-bit or an extended register is named.
void emit_rex(CodeCursor& c, bool wide, unsigned reg, unsigned rm) {
  uint8_t rex = kOpRexBase;
  if (wide) rex |= kOpRexW;
  if (reg >= 8) rex |= kRexR;
  if (rm >= 8) rex |= kRexB;
  if (rex != kOpRexBase) emit_u8(c, rex);
}

// The reg field holds either a second register or an opcode-extension digit, such as the Alu or
// Group3 value.
void modrm_rr(CodeCursor& c, unsigned reg, unsigned rm) {
  emit_u8(c, static_cast<uint8_t>(kModRegister | low3(reg) << 3 | low3(rm)));
}

// A disp32 is always emitted, even for small displacements. For example [r12 + 8] gives REX.B,
// ModRM 0x84 | reg << 3, SIB 0x24 and four displacement bytes.
void modrm_md(CodeCursor& c, unsigned reg, Reg base, int32_t disp) {
  emit_u8(c, static_cast<uint8_t>(kModDisp32 | low3(reg) << 3 | low3(base)));
  if (low3(base) == kRmSib) emit_u8(c, kSibBaseOnly);
  emit_u32(c, static_cast<uint32_t>(disp));
}

// The disp32 is sign-extended to 64 bits, so only addresses representable as int32 can be named.
void modrm_ma(CodeCursor& c, unsigned reg, int32_t abs) {
  emit_u8(c, static_cast<uint8_t>(kModIndirect | low3(reg) << 3 | kRmSib));
  emit_u8(c, kSibNoBase);
  emit_u32(c, static_cast<uint32_t>(abs));
}

// The "reg, r/m" form puts the result in reg. For example kSub (5) gives 0x2B and kCmp (7) gives
// 0x3B.
uint8_t alu_load_opcode(Alu op) { return static_cast<uint8_t>(static_cast<uint8_t>(op) * 8 + 3); }

}  // namespace

void emit_u8(CodeCursor& c, uint8_t b) {
  // Once full, pos stops advancing, so positions returned by later jump emitters can point at or
  // past limit; the patch functions therefore check bounds.
  if (c.pos >= c.limit) {
    c.overflow = true;
    return;
  }
  c.base[c.pos++] = b;
}

void emit_u32(CodeCursor& c, uint32_t v) {
  for (int i = 0; i < 4; ++i) emit_u8(c, static_cast<uint8_t>(v >> (8 * i)));
}

void emit_u64(CodeCursor& c, uint64_t v) {
  for (int i = 0; i < 8; ++i) emit_u8(c, static_cast<uint8_t>(v >> (8 * i)));
}

void patch_u32(CodeCursor& c, uint32_t at, uint32_t v) {
  if (at + 4 > c.limit) return;
  for (int i = 0; i < 4; ++i) c.base[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

void patch_u8(CodeCursor& c, uint32_t at, uint8_t v) {
  if (at < c.limit) c.base[at] = v;
}

// Writing a 32-bit register also clears the upper half of its 64-bit register.
void emit_mov_ri(CodeCursor& c, Reg r, int32_t imm) {
  emit_rex(c, false, 0, r);
  emit_u8(c, static_cast<uint8_t>(kOpMovRImm + low3(r)));
  emit_u32(c, static_cast<uint32_t>(imm));
}

void emit_mov_rr(CodeCursor& c, Reg dst, Reg src) {
  emit_rex(c, false, dst, src);
  emit_u8(c, kOpMovRRm);
  modrm_rr(c, dst, src);
}

void emit_mov_rmd(CodeCursor& c, Reg dst, Reg base, int32_t disp) {
  emit_rex(c, false, dst, base);
  emit_u8(c, kOpMovRRm);
  modrm_md(c, dst, base, disp);
}

void emit_mov_rma(CodeCursor& c, Reg dst, int32_t abs) {
  emit_rex(c, false, dst, 0);
  emit_u8(c, kOpMovRRm);
  modrm_ma(c, dst, abs);
}

void emit_mov_mdr(CodeCursor& c, Reg base, int32_t disp, Reg src) {
  emit_rex(c, false, src, base);
  emit_u8(c, kOpMovRmR);
  modrm_md(c, src, base, disp);
}

void emit_mov_mar(CodeCursor& c, int32_t abs, Reg src) {
  emit_rex(c, false, src, 0);
  emit_u8(c, kOpMovRmR);
  modrm_ma(c, src, abs);
}

void emit_alu_ri(CodeCursor& c, Alu op, Reg r, int32_t imm) {
  // The accumulator form digit * 8 + 5 saves the ModRM byte; for example cmp eax, imm32 is 0x3D.
  if (r == kEax) {
    // Short form: op eax, imm32.
    emit_u8(c, static_cast<uint8_t>(static_cast<uint8_t>(op) * 8 + 5));
  } else {
    emit_rex(c, false, 0, r);
    emit_u8(c, kOpGroup1Imm32);
    modrm_rr(c, static_cast<uint8_t>(op), r);
  }
  emit_u32(c, static_cast<uint32_t>(imm));
}

void emit_alu_rr(CodeCursor& c, Alu op, Reg dst, Reg src) {
  emit_rex(c, false, dst, src);
  emit_u8(c, alu_load_opcode(op));
  modrm_rr(c, dst, src);
}

void emit_alu_rmd(CodeCursor& c, Alu op, Reg dst, Reg base, int32_t disp) {
  emit_rex(c, false, dst, base);
  emit_u8(c, alu_load_opcode(op));
  modrm_md(c, dst, base, disp);
}

void emit_alu_rma(CodeCursor& c, Alu op, Reg dst, int32_t abs) {
  emit_rex(c, false, dst, 0);
  emit_u8(c, alu_load_opcode(op));
  modrm_ma(c, dst, abs);
}

void emit_imul_rri(CodeCursor& c, Reg dst, Reg src, int32_t imm) {
  emit_rex(c, false, dst, src);
  emit_u8(c, kOpImulRmImm32);
  modrm_rr(c, dst, src);
  emit_u32(c, static_cast<uint32_t>(imm));
}

void emit_imul_rmd(CodeCursor& c, Reg dst, Reg base, int32_t disp) {
  emit_rex(c, false, dst, base);
  emit_u8(c, kOpTwoByte);
  emit_u8(c, kOpImulRRm);
  modrm_md(c, dst, base, disp);
}

void emit_imul_rma(CodeCursor& c, Reg dst, int32_t abs) {
  emit_rex(c, false, dst, 0);
  emit_u8(c, kOpTwoByte);
  emit_u8(c, kOpImulRRm);
  modrm_ma(c, dst, abs);
}

// With no REX.W this decrements a dword in memory.
void emit_dec_ma(CodeCursor& c, int32_t abs) {
  emit_u8(c, kOpGroup5);
  modrm_ma(c, static_cast<uint8_t>(Group5::kDec), abs);
}

void emit_neg_r(CodeCursor& c, Reg r) {
  emit_rex(c, false, 0, r);
  emit_u8(c, kOpGroup3);
  modrm_rr(c, static_cast<uint8_t>(Group3::kNeg), r);
}

void emit_idiv_r(CodeCursor& c, Reg r) {
  emit_rex(c, false, 0, r);
  emit_u8(c, kOpGroup3);
  modrm_rr(c, static_cast<uint8_t>(Group3::kIdiv), r);
}

// The operand order does not change the flags that TEST sets, since it ANDs the two registers.
void emit_test_rr(CodeCursor& c, Reg a, Reg b) {
  emit_rex(c, false, b, a);
  emit_u8(c, kOpTestRmR);
  modrm_rr(c, b, a);
}

void emit_cdq(CodeCursor& c) { emit_u8(c, kOpCdq); }

void emit_setcc_r8(CodeCursor& c, Cond cond, Reg r) {
  emit_u8(c, kOpTwoByte);
  emit_u8(c, static_cast<uint8_t>(kOpSetcc + static_cast<uint8_t>(cond)));
  // SETcc ignores the reg field. No REX is emitted, so register numbers 4 to 7 would name ah to bh
  // rather than spl to dil.
  modrm_rr(c, 0, r);
}

void emit_movzx_r8(CodeCursor& c, Reg dst, Reg src8) {
  emit_rex(c, false, dst, src8);
  emit_u8(c, kOpTwoByte);
  emit_u8(c, kOpMovzxByte);
  modrm_rr(c, dst, src8);
}

void emit_shift_ri(CodeCursor& c, Shift op, Reg r, uint8_t count) {
  emit_rex(c, false, 0, r);
  emit_u8(c, kOpShiftImm8);
  modrm_rr(c, static_cast<uint8_t>(op), r);
  emit_u8(c, count);
}

// REX.W makes the shift act on all 64 bits.
void emit_shift64_ri(CodeCursor& c, Shift op, Reg r, uint8_t count) {
  emit_rex(c, true, 0, r);
  emit_u8(c, kOpShiftImm8);
  modrm_rr(c, static_cast<uint8_t>(op), r);
  emit_u8(c, count);
}

// With REX.W, opcode 63 sign-extends the 32-bit source into the 64-bit destination.
void emit_movsxd(CodeCursor& c, Reg dst, Reg src) {
  emit_rex(c, true, dst, src);
  emit_u8(c, kOpMovsxd);
  modrm_rr(c, dst, src);
}

void emit_imul_rr(CodeCursor& c, Reg dst, Reg src) {
  emit_rex(c, false, dst, src);
  emit_u8(c, kOpTwoByte);
  emit_u8(c, kOpImulRRm);
  modrm_rr(c, dst, src);
}

void emit_cmov_rr(CodeCursor& c, Cond cond, Reg dst, Reg src) {
  emit_rex(c, false, dst, src);
  emit_u8(c, kOpTwoByte);
  emit_u8(c, static_cast<uint8_t>(kOpCmovcc + static_cast<uint8_t>(cond)));
  modrm_rr(c, dst, src);
}

void emit_alu64_rr(CodeCursor& c, Alu op, Reg dst, Reg src) {
  emit_rex(c, true, dst, src);
  emit_u8(c, alu_load_opcode(op));
  modrm_rr(c, dst, src);
}

void emit_cqo(CodeCursor& c) {
  // REX.W with 99 is CQO, which sign-extends RAX into RDX.
  emit_u8(c, static_cast<uint8_t>(kOpRexBase | kOpRexW));
  emit_u8(c, kOpCdq);
}

void emit_idiv64_r(CodeCursor& c, Reg r) {
  emit_rex(c, true, 0, r);
  emit_u8(c, kOpGroup3);
  modrm_rr(c, static_cast<uint8_t>(Group3::kIdiv), r);
}

// Emits: test ecx, ecx; je zero; cmp ecx, -1; je negate; cdq; idiv ecx; jmp done; zero: mov eax,
// zero_result; jmp done; negate: neg eax; done. Both excluded divisors would make idiv fault, with
// a division by zero or with INT_MIN / -1. Short jumps are enough because the sequence is only a
// few dozen bytes long.
void emit_guarded_divide(CodeCursor& c, int32_t zero_result) {
  emit_test_rr(c, kEcx, kEcx);
  uint32_t to_zero = emit_jcc_short(c, Cond::kE);
  emit_alu_ri(c, Alu::kCmp, kEcx, -1);
  uint32_t to_negate = emit_jcc_short(c, Cond::kE);
  emit_cdq(c);
  emit_idiv_r(c, kEcx);
  uint32_t done_from_divide = emit_jmp_short(c);
  // Each patch stores the distance from the byte after the rel8 to the current position, so it
  // must run when the cursor is exactly at that label.
  patch_short_here(c, to_zero);
  emit_mov_ri(c, kEax, zero_result);
  uint32_t done_from_zero = emit_jmp_short(c);
  patch_short_here(c, to_negate);
  emit_neg_r(c, kEax);
  patch_short_here(c, done_from_divide);
  // done_from_zero skips only neg eax (F7 D8), so its rel8 becomes 2.
  patch_short_here(c, done_from_zero);
}

void emit_imul64_rri(CodeCursor& c, Reg dst, Reg src, int32_t imm) {
  emit_rex(c, true, dst, src);
  emit_u8(c, kOpImulRmImm32);
  modrm_rr(c, dst, src);
  emit_u32(c, static_cast<uint32_t>(imm));
}

void emit_lea_rmd(CodeCursor& c, Reg dst, Reg base, int32_t disp) {
  emit_rex(c, false, dst, base);
  emit_u8(c, kOpLea);
  modrm_md(c, dst, base, disp);
}

void emit_lea_rrs(CodeCursor& c, Reg dst, Reg base, Reg index, uint8_t scale) {
  // The scale becomes the SIB's two-bit exponent; any value other than 2, 4 or 8 encodes as scale
  // 1.
  uint8_t ss = scale == 8 ? 3 : scale == 4 ? 2 : scale == 2 ? 1 : 0;
  uint8_t rex = kOpRexBase;
  if (dst >= 8) rex |= kRexR;
  // REX.X extends the SIB index field.
  if (index >= 8) rex |= 0x02;  // REX.X
  if (base >= 8) rex |= kRexB;
  if (rex != kOpRexBase) emit_u8(c, rex);
  emit_u8(c, kOpLea);
  // Mod 00 with rm 100 selects SIB addressing without a displacement. A base with low bits 101
  // would then mean "no base, disp32", and index 100 means no index, which is why ebp, r13 and esp
  // are excluded.
  emit_u8(c, static_cast<uint8_t>(kModIndirect | low3(dst) << 3 | kRmSib));
  emit_u8(c, static_cast<uint8_t>(ss << 6 | low3(index) << 3 | low3(base)));
}
void emit_ret(CodeCursor& c) { emit_u8(c, kOpRet); }
void emit_nop(CodeCursor& c) { emit_u8(c, kOpNop); }

uint32_t emit_jcc_short(CodeCursor& c, Cond cond) {
  // The condition is added to the opcode; for example kE (4) gives 0x74, je.
  emit_u8(c, static_cast<uint8_t>(kOpJccShort + static_cast<uint8_t>(cond)));
  emit_u8(c, 0);
  // The rel8 is the last byte written, so pos - 1 is its position.
  return c.pos - 1;
}

uint32_t emit_jmp_short(CodeCursor& c) {
  emit_u8(c, kOpJmpRel8);
  emit_u8(c, 0);
  return c.pos - 1;
}

uint32_t emit_jcc_near(CodeCursor& c, Cond cond) {
  emit_u8(c, kOpTwoByte);
  emit_u8(c, static_cast<uint8_t>(kOpJccNear + static_cast<uint8_t>(cond)));
  emit_u32(c, 0);
  // The rel32 occupies the last four bytes of 0F 8x rel32.
  return c.pos - 4;
}

uint32_t emit_jmp_near(CodeCursor& c) {
  emit_u8(c, kOpJmpRel32);
  emit_u32(c, 0);
  return c.pos - 4;
}

void patch_short_here(CodeCursor& c, uint32_t at) {
  patch_u8(c, at, static_cast<uint8_t>(c.pos - (at + 1)));
}

// Call and jmp rel32 are 5 bytes, and the CPU counts from the next instruction. The target must
// lie within ±2 GiB for the int32 cast to keep the distance.
int32_t rel32_at(const uint8_t* at, const void* target) {
  return static_cast<int32_t>(reinterpret_cast<intptr_t>(target) - reinterpret_cast<intptr_t>(at + 5));
}

void emit_call_near(CodeCursor& c, const void* target) {
  // The address is taken before emitting, so c.here() is where the opcode byte will go.
  int32_t rel = rel32_at(c.here(), target);
  emit_u8(c, kOpCallRel32);
  emit_u32(c, static_cast<uint32_t>(rel));
}

void emit_jmp_near_to(CodeCursor& c, const void* target) {
  int32_t rel = rel32_at(c.here(), target);
  emit_u8(c, kOpJmpRel32);
  emit_u32(c, static_cast<uint32_t>(rel));
}

void emit_jcc_near_to(CodeCursor& c, Cond cond, const void* target) {
  // rel32 counts from the end of the six-byte instruction.
  int32_t rel = rel32_at(c.here(), target) - 1;
  emit_u8(c, kOpTwoByte);
  emit_u8(c, static_cast<uint8_t>(kOpJccNear + static_cast<uint8_t>(cond)));
  emit_u32(c, static_cast<uint32_t>(rel));
}

// Push and pop default to 64-bit operands in long mode, so only REX.B for r8 to r15 is ever
// needed.
void emit_push64(CodeCursor& c, Reg r) {
  emit_rex(c, false, 0, r);
  emit_u8(c, static_cast<uint8_t>(kOpPush + low3(r)));
}

void emit_pop64(CodeCursor& c, Reg r) {
  emit_rex(c, false, 0, r);
  emit_u8(c, static_cast<uint8_t>(kOpPop + low3(r)));
}

void emit_mov64_rr(CodeCursor& c, Reg dst, Reg src) {
  emit_rex(c, true, dst, src);
  emit_u8(c, kOpMovRRm);
  modrm_rr(c, dst, src);
}

// REX.W with B8 + r takes a full 64-bit immediate, making a 10-byte instruction.
void emit_mov64_ri(CodeCursor& c, Reg r, uint64_t imm) {
  emit_rex(c, true, 0, r);
  emit_u8(c, static_cast<uint8_t>(kOpMovRImm + low3(r)));
  emit_u64(c, imm);
}

void emit_mov64_rmd(CodeCursor& c, Reg dst, Reg base, int32_t disp) {
  emit_rex(c, true, dst, base);
  emit_u8(c, kOpMovRRm);
  modrm_md(c, dst, base, disp);
}

void emit_mov64_rma(CodeCursor& c, Reg dst, int32_t abs) {
  emit_rex(c, true, dst, 0);
  emit_u8(c, kOpMovRRm);
  modrm_ma(c, dst, abs);
}

void emit_mov64_mar(CodeCursor& c, int32_t abs, Reg src) {
  emit_rex(c, true, src, 0);
  emit_u8(c, kOpMovRmR);
  modrm_ma(c, src, abs);
}

void emit_lea64_rmd(CodeCursor& c, Reg dst, Reg base, int32_t disp) {
  emit_rex(c, true, dst, base);
  emit_u8(c, kOpLea);
  modrm_md(c, dst, base, disp);
}

void emit_alu64_rma(CodeCursor& c, Alu op, Reg dst, int32_t abs) {
  emit_rex(c, true, dst, 0);
  emit_u8(c, alu_load_opcode(op));
  modrm_ma(c, dst, abs);
}

// FF /6 pushes the qword at the absolute address; the operand size defaults to 64 bits.
void emit_push64_ma(CodeCursor& c, int32_t abs) {
  emit_u8(c, kOpGroup5);
  modrm_ma(c, static_cast<uint8_t>(Group5::kPush), abs);
}

// 8F /0 pops into the qword at the absolute address.
void emit_pop64_ma(CodeCursor& c, int32_t abs) {
  emit_u8(c, kOpPopRm);
  modrm_ma(c, 0, abs);
}

// 83 /digit sign-extends the imm8 to 64 bits; for example emit_alu64_ri8(kSub, kEsp, 8) encodes
// sub rsp, 8.
void emit_alu64_ri8(CodeCursor& c, Alu op, Reg r, int8_t imm) {
  emit_rex(c, true, 0, r);
  emit_u8(c, kOpGroup1Imm8);
  modrm_rr(c, static_cast<uint8_t>(op), r);
  emit_u8(c, static_cast<uint8_t>(imm));
}

// FF /2 calls through the full 64-bit register without REX.W.
void emit_call64_r(CodeCursor& c, Reg r) {
  emit_rex(c, false, 0, r);
  emit_u8(c, kOpGroup5);
  modrm_rr(c, static_cast<uint8_t>(Group5::kCallIndirect), r);
}

// LEAVE restores rsp from rbp and then pops rbp.
void emit_leave(CodeCursor& c) { emit_u8(c, kOpLeave); }

}  // namespace vexor::x64
