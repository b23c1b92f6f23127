// The x86-64 encoder of the brain compiler: every opcode byte it produces is
// named here once, and code is emitted through functions named by operand
// shape (r = register, i = immediate, md = [base + disp32], ma = [abs32]).
// Brain code uses the 32-bit registers only; the 64-bit forms serve the
// calling stubs, the trampoline and the stack check before a gosub.
#pragma once

#include <cstdint>

namespace vexor::x64 {

enum Reg : uint8_t {
  kEax = 0, kEcx = 1, kEdx = 2, kEbx = 3, kEsp = 4, kEbp = 5, kEsi = 6, kEdi = 7,
  kR8 = 8, kR9 = 9, kR10 = 10, kR11 = 11, kR12 = 12, kR13 = 13, kR14 = 14, kR15 = 15,
};

enum Opcode : uint8_t {
  kOpRexBase = 0x40,
  kOpRexW = 0x08,         // or-ed into the REX prefix
  kOpPush = 0x50,         // + register
  kOpPop = 0x58,          // + register
  kOpImulRmImm32 = 0x69,
  kOpJccShort = 0x70,     // + condition
  kOpGroup1Imm32 = 0x81,  // /Alu, imm32
  kOpGroup1Imm8 = 0x83,   // /Alu, imm8 sign-extended
  kOpTestRmR = 0x85,
  kOpMovRmR = 0x89,       // store
  kOpMovRRm = 0x8B,       // load
  kOpLea = 0x8D,
  kOpPopRm = 0x8F,        // /0
  kOpNop = 0x90,
  kOpCdq = 0x99,
  kOpMovRImm = 0xB8,      // + register
  kOpRet = 0xC3,
  kOpLeave = 0xC9,
  kOpCallRel32 = 0xE8,
  kOpJmpRel32 = 0xE9,
  kOpJmpRel8 = 0xEB,
  kOpGroup3 = 0xF7,       // /Group3
  kOpGroup5 = 0xFF,       // /Group5
  kOpTwoByte = 0x0F,
  kOpJccNear = 0x80,      // after 0F, + condition
  kOpImulRRm = 0xAF,      // after 0F
  kOpSetcc = 0x90,        // after 0F, + condition
  kOpMovzxByte = 0xB6,    // after 0F
  kOpMovsxd = 0x63,       // with REX.W
  kOpShiftImm8 = 0xC1,    // /Shift, imm8
  kOpCmovcc = 0x40,       // after 0F, + condition
};

// Arithmetic group: the /digit of 81 and 83; the "reg, r/m" opcode is digit * 8 + 3.
enum class Alu : uint8_t { kAdd = 0, kOr = 1, kAnd = 4, kSub = 5, kXor = 6, kCmp = 7 };
enum class Group3 : uint8_t { kNeg = 3, kIdiv = 7 };
enum class Group5 : uint8_t { kDec = 1, kCallIndirect = 2, kPush = 6 };
enum class Cond : uint8_t { kE = 0x4, kNE = 0x5, kBE = 0x6, kS = 0x8, kL = 0xC, kGE = 0xD, kLE = 0xE, kG = 0xF };
enum class Shift : uint8_t { kShl = 4, kShr = 5, kSar = 7 };

// The condition that holds exactly when `c` does not.
inline Cond negate_cond(Cond c) { return static_cast<Cond>(static_cast<uint8_t>(c) ^ 1); }

// Where code goes. Writing past `limit` writes nothing and sets `overflow`.
struct CodeCursor {
  uint8_t* base = nullptr;
  uint32_t pos = 0;
  uint32_t limit = 0;
  bool overflow = false;

  uint8_t* here() const { return base + pos; }
  int32_t address() const { return static_cast<int32_t>(reinterpret_cast<uintptr_t>(base + pos)); }
};

void emit_u8(CodeCursor& c, uint8_t b);
void emit_u32(CodeCursor& c, uint32_t v);
void emit_u64(CodeCursor& c, uint64_t v);
void patch_u32(CodeCursor& c, uint32_t at, uint32_t v);
void patch_u8(CodeCursor& c, uint32_t at, uint8_t v);

// 32-bit register forms used by brain code.
void emit_mov_ri(CodeCursor& c, Reg r, int32_t imm);
void emit_mov_rr(CodeCursor& c, Reg dst, Reg src);
void emit_mov_rmd(CodeCursor& c, Reg dst, Reg base, int32_t disp);
void emit_mov_rma(CodeCursor& c, Reg dst, int32_t abs);
void emit_mov_mdr(CodeCursor& c, Reg base, int32_t disp, Reg src);
void emit_mov_mar(CodeCursor& c, int32_t abs, Reg src);
void emit_alu_ri(CodeCursor& c, Alu op, Reg r, int32_t imm);
void emit_alu_rr(CodeCursor& c, Alu op, Reg dst, Reg src);
void emit_alu_rmd(CodeCursor& c, Alu op, Reg dst, Reg base, int32_t disp);
void emit_alu_rma(CodeCursor& c, Alu op, Reg dst, int32_t abs);
void emit_imul_rri(CodeCursor& c, Reg dst, Reg src, int32_t imm);
void emit_imul_rmd(CodeCursor& c, Reg dst, Reg base, int32_t disp);
void emit_imul_rma(CodeCursor& c, Reg dst, int32_t abs);
void emit_dec_ma(CodeCursor& c, int32_t abs);
void emit_neg_r(CodeCursor& c, Reg r);
void emit_idiv_r(CodeCursor& c, Reg r);
void emit_test_rr(CodeCursor& c, Reg a, Reg b);
void emit_cdq(CodeCursor& c);
// Forms only the optimising generator uses.
void emit_setcc_r8(CodeCursor& c, Cond cond, Reg r);     // r = al, cl, dl or bl
void emit_movzx_r8(CodeCursor& c, Reg dst, Reg src8);    // src8 = al, cl, dl or bl
void emit_shift_ri(CodeCursor& c, Shift op, Reg r, uint8_t count);
void emit_shift64_ri(CodeCursor& c, Shift op, Reg r, uint8_t count);
void emit_movsxd(CodeCursor& c, Reg dst, Reg src);       // 64-bit dst from 32-bit src
void emit_imul_rr(CodeCursor& c, Reg dst, Reg src);
// EAX = EAX / ECX, truncating; x / 0 gives `zero_result` and x / -1 is a
// wrapping negation, so INT_MIN / -1 stays INT_MIN and nothing traps.
// Uses EDX.
void emit_guarded_divide(CodeCursor& c, int32_t zero_result);
void emit_imul64_rri(CodeCursor& c, Reg dst, Reg src, int32_t imm);
void emit_cmov_rr(CodeCursor& c, Cond cond, Reg dst, Reg src);
// 64-bit arithmetic for values that may leave the 32-bit range.
void emit_alu64_rr(CodeCursor& c, Alu op, Reg dst, Reg src);
void emit_cqo(CodeCursor& c);                 // RDX = sign of RAX
void emit_idiv64_r(CodeCursor& c, Reg r);     // RAX, RDX = RDX:RAX / r, remainder
void emit_lea_rmd(CodeCursor& c, Reg dst, Reg base, int32_t disp);
// dst = base + index * scale (scale 1, 2, 4 or 8); base and index not esp / ebp / r12 / r13.
void emit_lea_rrs(CodeCursor& c, Reg dst, Reg base, Reg index, uint8_t scale);
void emit_ret(CodeCursor& c);
void emit_nop(CodeCursor& c);

// Jumps. The short forms return the position of their rel8 for patching;
// the near forms that take no target return the position of their rel32.
uint32_t emit_jcc_short(CodeCursor& c, Cond cond);
uint32_t emit_jmp_short(CodeCursor& c);
uint32_t emit_jcc_near(CodeCursor& c, Cond cond);
uint32_t emit_jmp_near(CodeCursor& c);
// Makes the rel8 at `at` jump to the current position.
void patch_short_here(CodeCursor& c, uint32_t at);
void emit_call_near(CodeCursor& c, const void* target);
void emit_jmp_near_to(CodeCursor& c, const void* target);
void emit_jcc_near_to(CodeCursor& c, Cond cond, const void* target);
// rel32 from the end of a 5-byte call or jump at `at` to `target`.
int32_t rel32_at(const uint8_t* at, const void* target);

// 64-bit forms for the stubs and the trampoline.
void emit_push64(CodeCursor& c, Reg r);
void emit_pop64(CodeCursor& c, Reg r);
void emit_mov64_rr(CodeCursor& c, Reg dst, Reg src);
void emit_mov64_ri(CodeCursor& c, Reg r, uint64_t imm);
void emit_mov64_rmd(CodeCursor& c, Reg dst, Reg base, int32_t disp);
void emit_mov64_rma(CodeCursor& c, Reg dst, int32_t abs);
void emit_mov64_mar(CodeCursor& c, int32_t abs, Reg src);
void emit_lea64_rmd(CodeCursor& c, Reg dst, Reg base, int32_t disp);
void emit_alu64_rma(CodeCursor& c, Alu op, Reg dst, int32_t abs);
void emit_push64_ma(CodeCursor& c, int32_t abs);
void emit_pop64_ma(CodeCursor& c, int32_t abs);
void emit_alu64_ri8(CodeCursor& c, Alu op, Reg r, int8_t imm);
void emit_call64_r(CodeCursor& c, Reg r);
void emit_leave(CodeCursor& c);

}  // namespace vexor::x64
