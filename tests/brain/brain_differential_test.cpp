// The optimising code generator against the reference one: random brains
// with calls, labels, goto, gosub and nested if, and tables of edge cases,
// compiled both ways must leave the same element record, globals, result and
// sequence of built-in calls (each with its arguments and the record as the
// built-in saw it).
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "brain/run_guard.h"
#include "brain_rig.h"
#include "core/arena.h"

namespace vexor::test {
namespace {

// Only the first eight globals are seeded and compared; rec_gadd keeps its index in this range by
// taking a1 modulo 8.
constexpr int kWatchedGlobals = 8;

// One built-in call as seen from inside it: which recording built-in (0 to 4), its arguments, and
// a byte copy of the running element's record. The defaulted == compares all three.
struct CallSeen {
  int builtin;
  std::vector<int32_t> args;
  std::vector<uint8_t> record;  // the running element's record at the call

  bool operator==(const CallSeen&) const = default;
};

// A function-local static, so the built-ins, which only get their arguments, append to the same
// list that run_brain clears.
std::vector<CallSeen>& calls_seen() {
  static std::vector<CallSeen> seen;
  return seen;
}

// self is the arena value of the running element's record; sizeof(ElementRecord) bytes are copied
// from there.
void see(int builtin, std::initializer_list<int32_t> args, int32_t self) {
  const auto* record = arena_pointer<const uint8_t>(self);
  calls_seen().push_back({builtin, args, std::vector<uint8_t>(record, record + sizeof(ElementRecord))});
}

// Arithmetic in the built-ins goes through uint32_t so overflow wraps instead of being undefined
// for int32_t.
uint32_t u(int32_t v) { return static_cast<uint32_t>(v); }

// Returns a1 * 3 - a2 with wrapping, so note2(4, 5) gives 7 but note2(5, 4) gives 11, and
// arguments passed in the wrong order show.
VEXOR_BUILTIN(rec_note2) {
  see(0, {a1, a2}, self);
  return static_cast<int32_t>(u(a1) * 3u - u(a2));
}
// Writes the record: code after the call must read the new value.
VEXOR_BUILTIN(rec_bump) {
  // local 0 grows by a1 with wrapping. The return of a1 xor 5 differs from a1, so code that used
  // the argument in place of the result would show.
  see(1, {a1}, self);
  int32_t& l = local(*arena_pointer<ElementRecord>(self), 0);
  l = static_cast<int32_t>(u(l) + u(a1));
  return a1 ^ 5;
}
VEXOR_BUILTIN(rec_gadd) {
  see(2, {a1, a2}, self);
  // Adds a2 to global a1 mod 8 and returns the new value, so later reads of that global must see
  // the change.
  int32_t& g = arena().globals[u(a1) % kWatchedGlobals];
  g = static_cast<int32_t>(u(g) + u(a2));
  return g;
}
// Returns the number of calls recorded so far, this one included, so its value depends on how many
// calls came before it.
VEXOR_BUILTIN(rec_tick) {
  see(3, {}, self);
  return static_cast<int32_t>(calls_seen().size());
}
// The weights 1, 2, 3, 5 and 7 make each position count: five(1,0,0,0,0) gives 1 and
// five(0,1,0,0,0) gives 2.
VEXOR_BUILTIN(rec_five) {
  see(4, {a1, a2, a3, a4, a5}, self);
  return static_cast<int32_t>(u(a1) + u(a2) * 2 + u(a3) * 3 + u(a4) * 5 + u(a5) * 7);
}

// Each row gives the name a brain uses, the argument count and the function.
constexpr BuiltinRow kRecordingBuiltins[] = {
    {"note2", 2, 0, 0, rec_note2}, {"bump", 1, 0, 0, rec_bump}, {"gadd", 2, 0, 0, rec_gadd},
    {"tick", 0, 0, 0, rec_tick},   {"five", 5, 0, 0, rec_five},
};

// The recording built-ins and the engine's rows the optimising code
// computes in line (their calls are not recorded).
std::span<const BuiltinRow> recording_table() {
  // Built once: the five recording rows, then every engine row whose pure field is not kNone.
  static const std::vector<BuiltinRow> rows = [] {
    std::vector<BuiltinRow> r(std::begin(kRecordingBuiltins), std::end(kRecordingBuiltins));
    for (const BuiltinRow& b : engine_builtin_table())
      if (b.pure != BuiltinInline::kNone) r.push_back(b);
    return r;
  }();
  return rows;
}

// Everything run_brain captures. When compiled is false only error is filled and the rest keep
// their defaults.
struct Outcome {
  bool compiled = false;
  std::string error;
  int32_t result = 0;
  BrainStop stop = BrainStop::kNone;
  std::vector<uint8_t> record;
  std::vector<int32_t> globals;
  std::vector<CallSeen> calls;
};

Outcome run_brain(BrainCodeMode mode, const std::string& text, const std::vector<int32_t>& seed) {
  Outcome out;
  // Both compilations place their literals at the same addresses.
  const int32_t pool_used = arena().string_pool_used;
  // A new rig for each run, compiling in the given mode over the same table.
  BrainRig rig(recording_table(), mode);
  out.compiled = rig.compile_text(text);
  arena().string_pool_used = pool_used;
  out.error = rig.error();
  if (!out.compiled) return out;
  // Element 5 is reset on every run so both modes start from the same record, and seed fills
  // locals 0, 1, … in order.
  ElementRecord& e = fresh_element(5);
  for (size_t i = 0; i < seed.size(); ++i) local(e, static_cast<int>(i)) = seed[i];
  // Globals start at 0, 11, 22, …, so a global that was wrongly left unwritten still differs from
  // one set to 0.
  for (int g = 0; g < kWatchedGlobals; ++g) arena().globals[g] = g * 11;
  calls_seen().clear();
  out.result = rig.run(e);
  // The stop reason is read right after the run, before anything else can change it.
  out.stop = brain_stop_reason();
  const auto* bytes = reinterpret_cast<const uint8_t*>(&e);
  out.record.assign(bytes, bytes + sizeof e);
  out.globals.assign(arena().globals, arena().globals + kWatchedGlobals);
  out.calls = calls_seen();
  return out;
}

// Compile outcome and error text must match exactly. After a successful compile, the result, the
// stop reason, the final record, the watched globals and each recorded call must match too.
void expect_same(const std::string& text, const std::vector<int32_t>& seed) {
  Outcome ref = run_brain(BrainCodeMode::kReference, text, seed);
  Outcome opt = run_brain(BrainCodeMode::kOptimising, text, seed);
  ASSERT_EQ(ref.compiled, opt.compiled) << text;
  ASSERT_EQ(ref.error, opt.error) << text;
  if (!ref.compiled) return;
  EXPECT_EQ(ref.result, opt.result) << text;
  EXPECT_EQ(ref.stop, opt.stop) << text;
  EXPECT_TRUE(ref.record == opt.record) << "element record differs\n" << text;
  EXPECT_EQ(ref.globals, opt.globals) << text;
  // ASSERT on the count, so the loop below never indexes past the shorter list.
  ASSERT_EQ(ref.calls.size(), opt.calls.size()) << text;
  for (size_t i = 0; i < ref.calls.size(); ++i) {
    EXPECT_EQ(ref.calls[i].builtin, opt.calls[i].builtin) << "call " << i << "\n" << text;
    EXPECT_EQ(ref.calls[i].args, opt.calls[i].args) << "call " << i << "\n" << text;
    EXPECT_TRUE(ref.calls[i].record == opt.calls[i].record) << "record at call " << i << "\n" << text;
  }
}

// 24 values at and near the edges of the 32-bit range, plus ordinary ones; ProgramGen masks them
// with 0x7fffffff before writing them as literals.
constexpr int32_t kInteresting[] = {0,      1,      -1,        2,       -2,     3,       5,       7,
                                    10,     -13,    100,       1000,    65536,  -65536,  1 << 30, INT_MAX,
                                    INT_MIN, INT_MIN + 1, INT_MAX - 1, 999, 641, -641, 1 << 16 | 1, 12345678};

// --- edge cases ------------------------------------------------------------

TEST(BrainDifferentialTest, ArithmeticEdgeCasesAgree) {
  // Every operator against constant and variable right operands (division
  // and multiplication by constants take their own paths), for dividends
  // and factors at the edges of the 32-bit range.
  const char* constants[] = {"0", "1", "-1", "2", "-2", "3", "5", "7", "9", "10", "-7", "16", "-16",
                             "641", "1000", "65536", "1073741824", "2147483647", "0x80000000", "0x7fffffff",
                             "-2147483647", "0x80000001", "6", "25", "-3"};
  // The same 13 operators that ProgramGen::expr uses.
  const char* ops[] = {"/", "*", "-", "+", "=", "<>", "<", ">", "<=", ">=", " or ", " and ", " xor "};
  std::string text = "var x\r\nvar y\r\nvar z\r\nvar r0";
  // n numbers the result variables: one per constant for each operator, then x op y and x op -z
  // share the next index as s and t.
  int n = 0;
  for (const char* op : ops) {
    for (const char* k : constants) {
      text += "\r\nvar s" + std::to_string(n) + "\r\ns" + std::to_string(n) + "=x" + op + k;
      ++n;
    }
    text += "\r\nvar s" + std::to_string(n) + "\r\ns" + std::to_string(n) + "=x" + op + "y";
    text += "\r\nvar t" + std::to_string(n) + "\r\nt" + std::to_string(n) + "=x" + op + "-z";
    ++n;
  }
  // 24 x values times 7 y values. z, the third seed, is y * 3 + 1 with wrapping; y = -1 gives z =
  // -2.
  for (int32_t x : kInteresting) {
    for (int32_t y : {0, -1, 1, 7, INT_MIN, INT_MAX, -3}) {
      SCOPED_TRACE("x=" + std::to_string(x) + " y=" + std::to_string(y));
      expect_same(text, {x, y, static_cast<int32_t>(u(y) * 3u + 1u)});
    }
  }
}

TEST(BrainDifferentialTest, HandPickedBrainsAgree) {
  struct Case {
    const char* what;
    std::vector<std::string> lines;  // after var v0..v3
  } cases[] = {
      {"a call sees the record written just before it", {"v1=v0*3", "v2=note2(v1,v1+1)"}},
      {"a value read before a call keeps its old value", {"v1=v0+bump(5)+v0"}},
      {"values held across several calls", {"v2=[v0+1]*[v1-2]+note2(v0,v1)*[v0 xor v1]-bump(v1)+tick()"}},
      {"deep expression", {"v3=[[[[[[v0+1]*2+v1]*3+v2]*5+v0]*7+v1]*11+v2]-[v0*[v1+[v2*[v0-[v1+[v2+1]]]]]]"}},
      {"arguments in order", {"v3=five(v0,-v1,element#1,v2/3,tick())"}},
      {"empty value keeps the read", {"v1=5", "v1="}},
      {"call statements", {"bump(v0*2)", "gadd(3,v1)", "note2(v0,gadd(1,v0))"}},
      {"conditions of each shape",
       {"if v0<v1", "v2=1", "endif", "if v0", "v2=v2+2", "endif", "if -v0>=v1", "v2=v2+4", "endif",
        "if v0<-v1", "v2=v2+8", "endif", "if 0", "v2=99", "endif", "if 3", "v3=1", "endif", "if tick()", "v3=v3+1",
        "endif"}},
      {"the condition is the result", {"if v0>v1", "endif"}},
      {"the last call is the result", {"note2(v0,v1)"}},
      {"gosub and return", {"gosub s", "v3=v3+1", "return", "s:", "v3=v0*2", "if v3>0", "return", "endif", "v3=-1",
                            "return"}},
      {"loop back", {"v3=0", "again:", "v3=v3+bump(1)", "if v3<30", "goto again", "endif"}},
      {"element addresses", {"v1=element", "v2=element#3-element\\1", "v3=note2(element,element#1)"}},
      {"strings", {"v1=note2(\"ab\",\"cd\")", "v2=\"xyz\"+1"}},
      {"a named temporary makes the brain use the reference code", {"v1=[v0+1]*2", "v2=@0"}},
      {"the execute work check and a goto forward", {"goto on", "v1=1", "on:", "v2=2"}},
      // Variables kept in registers between statements.
      {"variables written in registers reach the record before a call",
       {"v1=v0+1", "v2=v1*3", "v1=v2-v0", "v3=tick()+v1"}},
      {"a variable changed by a call is read again after it", {"v0=v0+v1", "bump(2)", "v1=v0*2"}},
      {"a loop label is entered with the record current", {"v1=v0", "v2=v1+1", "again:", "v2=v2*2+v1",
                                                          "v1=v1+1", "if v1<v0+4", "goto again", "endif"}},
      {"changed variables reach the record before a gosub and its return",
       {"v1=v0*5", "gosub s", "v3=v3+v1", "return", "s:", "v1=v1+1", "v3=v1-v2", "return"}},
      {"both sides of an if start from the record",
       {"v1=v0+1", "if v1>3", "v2=v1*2", "v1=v2+1", "else", "v2=v1-1", "endif", "v3=v1+v2"}},
      {"more variables than registers: changed ones written back when replaced",
       {"var w0", "var w1", "var w2", "var w3", "var w4", "var w5", "var w6", "var w7", "w0=v0+v1", "w1=w0+v2",
        "v0=w1+v3", "v1=v0*3+w2", "w0=v1-w3", "v2=w4+w5+v0", "v3=w6*w7-w0", "w1=v1+v2+v3+w0+v0", "w4=w1+1",
        "v1=tick()"}},
      {"a brain ending inside an if writes its variables back", {"v1=v0-2", "if v1<0", "v2=v1*3", "return", "endif",
                                                                  "v2=7"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case declares v0..v3 first. The seed sets v1 = 3, v2 = -2 and v3 = 9, and v0 takes
    // each of four values, INT_MIN among them.
    std::vector<std::string> lines = {"var v0", "var v1", "var v2", "var v3"};
    lines.insert(lines.end(), c.lines.begin(), c.lines.end());
    for (int32_t v0 : {0, 5, -7, INT_MIN}) expect_same(join_lines(lines), {v0, 3, -2, 9});
  }
}

// --- random programs -----------------------------------------------------------

class ProgramGen {
 public:
  // `vars` variables v0..; a call stands in an operand one time in
  // `call_rarity` that it could.
  explicit ProgramGen(uint32_t seed, int vars = 6, int call_rarity = 1, bool pure_calls = false)
      : rng_(seed), vars_(vars), call_rarity_(call_rarity), pure_calls_(pure_calls) {}

  // A main block of 14 statements, the forward labels still unplaced, and a return, followed by
  // subroutines s0.. of four statements at nesting 2, each ending in return. The n0..n2 loop
  // counters are declared apart from the v variables, which is all that var() ever picks.
  std::string program() {
    lines_.clear();
    for (int v = 0; v < vars_; ++v) lines_.push_back("var v" + std::to_string(v));
    for (const char* n : {"var n0", "var n1", "var n2"}) lines_.push_back(n);
    labels_ = subs_ = loops_ = 0;
    pending_.clear();
    block(0, 14);
    // Labels still unplaced go before the main return, so every goto has its target.
    for (int k : pending_) lines_.push_back("l" + std::to_string(k) + ":");
    lines_.push_back("return");
    // With in_sub_ set, statement makes no forward gotos, whose labels could no longer be placed.
    in_sub_ = true;
    for (int s = 0; s < subs_; ++s) {
      lines_.push_back("s" + std::to_string(s) + ":");
      block(2, 4);
      lines_.push_back("return");
    }
    in_sub_ = false;
    return join_lines(lines_);
  }

 private:
  std::mt19937 rng_;
  std::vector<std::string> lines_;
  std::vector<int> pending_;  // forward labels not yet placed
  int labels_ = 0, subs_ = 0, loops_ = 0;
  bool in_sub_ = false;  // forward labels are all placed by then
  int vars_, call_rarity_;
  bool pure_calls_;  // operands may also be calls of the built-ins computed in line

  int pick(int n) { return static_cast<int>(rng_() % static_cast<unsigned>(n)); }

  std::string var() { return "v" + std::to_string(pick(vars_)); }

  // At depth 0 only kinds 0..5 occur: a masked literal, a variable, or a constant from 1 to 12.
  // Deeper, kind 6 nests a bracketed expression and kinds 7..9 may become calls. One time in five
  // an operand gets a leading minus, except for the gadd, tick and five calls.
  std::string operand(int depth) {
    int kind = pick(depth > 0 ? 10 : 6);
    std::string minus = pick(5) == 0 ? "-" : "";
    // The mask keeps literals non-negative, so INT_MIN becomes 0 and -1 becomes 2147483647;
    // negative values come only from the minus.
    if (kind < 2) return minus + std::to_string(kInteresting[pick(static_cast<int>(std::size(kInteresting)))] & 0x7fffffff);
    if (kind < 5) return minus + var();
    if (kind == 5) return std::to_string(1 + pick(12));
    if (kind == 6) return minus + "[" + expr(depth - 1) + "]";
    if (pure_calls_ && pick(2) == 0) return minus + pure_call(depth - 1);
    if (pick(call_rarity_) != 0) return minus + var();
    switch (pick(5)) {
      case 0: return minus + "note2(" + expr(depth - 1) + "," + operand(0) + ")";
      case 1: return minus + "bump(" + operand(depth - 1) + ")";
      case 2: return "gadd(" + std::to_string(pick(8)) + "," + expr(depth - 1) + ")";
      case 3: return "tick()";
      default:
        // The third argument is the element's own address, which must be the same value in both
        // modes.
        return "five(" + operand(0) + "," + expr(depth - 1) + ",element," + operand(0) + "," + var() + ")";
    }
  }

  // Bounds are often constants, as brains write them.
  std::string bound(int depth) {
    static const char* constants[] = {"0", "-1", "1", "10", "-10", "2147483647", "0x80000000", "512"};
    // One time in three a fixed constant, otherwise an ordinary operand.
    return pick(3) == 0 ? constants[pick(8)] : operand(depth);
  }

  // Calls engine built-ins by name. Half of the choices go to the three-argument ones, whose two
  // bounds come from bound.
  std::string pure_call(int depth) {
    static const char* two[] = {"sum", "subtract", "multiply", "divide", "factor_512"};
    static const char* three[] = {"between", "limit", "wrap"};
    switch (pick(4)) {
      case 0: return std::string(pick(2) ? "abs(" : "absolute_value(") + expr(depth) + ")";
      case 1: return std::string(two[pick(5)]) + "(" + expr(depth) + "," + operand(depth) + ")";
      default:
        return std::string(three[pick(3)]) + "(" + expr(depth) + "," + bound(depth) + "," + bound(depth) + ")";
    }
  }

  // One operand, then 0 to 3 more, each joined by one of the 13 operators.
  std::string expr(int depth) {
    static const char* ops[] = {"/", "*", "-", "+", "=", "<>", "<", ">", "<=", ">=", " or ", " and ", " xor "};
    std::string e = operand(depth);
    for (int i = pick(4); i > 0; --i) e += std::string(ops[pick(13)]) + operand(depth);
    return e;
  }

  void block(int nesting, int statements) {
    for (int i = 0; i < statements; ++i) statement(nesting);
  }

  // kind is 0..19, and 9 in 20 give an assignment. A kind whose condition fails falls to the later
  // branches in order and ends at v = v + 1 when none applies, so kinds 9 and 10 declined by
  // call_rarity_ become an if when nesting allows.
  void statement(int nesting) {
    int kind = pick(20);
    if (kind < 9) {
      lines_.push_back(var() + "=" + expr(2));
    } else if (kind < 11 && pick(call_rarity_) == 0) {
      lines_.push_back(pick(2) ? "bump(" + expr(1) + ")" : "note2(" + expr(1) + "," + var() + ")");
    } else if (kind < 15 && nesting < 3) {
      lines_.push_back("if " + expr(1));
      block(nesting + 1, 1 + pick(3));
      if (pick(2)) {
        lines_.push_back("else");
        block(nesting + 1, 1 + pick(3));
      }
      lines_.push_back("endif");
    } else if (kind == 15 && !in_sub_) {
      // The goto sits inside an if so the program does not always skip ahead; kind 16 or program()
      // places the label later.
      lines_.push_back("if " + expr(1));
      lines_.push_back("goto l" + std::to_string(labels_));
      lines_.push_back("endif");
      pending_.push_back(labels_++);
    } else if (kind == 16 && nesting == 0 && !pending_.empty()) {
      // Labels are placed only at nesting 0, oldest first and always after their goto, so every
      // jump is forward.
      lines_.push_back("l" + std::to_string(pending_.front()) + ":");
      pending_.erase(pending_.begin());
    } else if (kind == 17 && nesting < 2 && subs_ < 4) {
      // At most four subroutines; program() writes each one after the main return.
      lines_.push_back("gosub s" + std::to_string(subs_++));
    } else if (kind == 18 && nesting == 0 && loops_ < 3) {
      // The body runs 1 to 4 times unless it returns: n counts up from 0, and the goto repeats
      // while n is below the bound.
      std::string n = "n" + std::to_string(loops_), label = "loop" + std::to_string(loops_++);
      lines_.push_back(n + "=0");
      lines_.push_back(label + ":");
      block(1, 1 + pick(3));
      lines_.push_back(n + "=" + n + "+1");
      lines_.push_back("if " + n + "<" + std::to_string(1 + pick(4)));
      lines_.push_back("goto " + label);
      lines_.push_back("endif");
    } else if (kind == 19 && nesting > 0) {
      // A return only at nesting above 0, that is inside an if, a loop body or a subroutine.
      lines_.push_back("return");
    } else {
      lines_.push_back(var() + "=" + var() + "+1");
    }
  }
};

// The generator seed is p * 7919 + 1 and the six locals come from a second engine with a fixed
// seed, so every run repeats exactly.
TEST(BrainDifferentialTest, RandomProgramsAgree) {
  constexpr int kPrograms = 300;
  std::mt19937 seeds(2024);
  for (int p = 0; p < kPrograms; ++p) {
    ProgramGen gen(static_cast<uint32_t>(p) * 7919u + 1u);
    std::string text = gen.program();
    std::vector<int32_t> seed;
    for (int v = 0; v < 6; ++v) seed.push_back(kInteresting[seeds() % std::size(kInteresting)]);
    SCOPED_TRACE("program " + std::to_string(p));
    expect_same(text, seed);
  }
}

// Long runs of statements without calls over more variables than there are
// registers to keep them in, so kept variables are replaced and written back.
TEST(BrainDifferentialTest, RandomProgramsWithFewCallsAgree) {
  constexpr int kPrograms = 150, kVars = 14;
  std::mt19937 seeds(77);
  for (int p = 0; p < kPrograms; ++p) {
    // With call_rarity_ 8 calls are rare, so long stretches without calls arise.
    ProgramGen gen(static_cast<uint32_t>(p) * 104729u + 3u, kVars, 8);
    std::string text = gen.program();
    std::vector<int32_t> seed;
    // kVars + 3 seeds also cover n0..n2, which are declared after the v variables.
    for (int v = 0; v < kVars + 3; ++v) seed.push_back(kInteresting[seeds() % std::size(kInteresting)]);
    SCOPED_TRACE("program " + std::to_string(p));
    expect_same(text, seed);
  }
}

// Built-ins computed in line amid calls that see the record, kept variables
// and control flow: the record, globals and the recorded calls agree.
TEST(BrainDifferentialTest, RandomProgramsWithPureCallsAgree) {
  constexpr int kPrograms = 200, kVars = 10;
  std::mt19937 seeds(4242);
  for (int p = 0; p < kPrograms; ++p) {
    // call_rarity_ cycles through 1..6 over the programs, and pure_calls lets operands also be
    // calls of the built-ins computed in line.
    ProgramGen gen(static_cast<uint32_t>(p) * 15485863u + 11u, kVars, 1 + p % 6, true);
    std::string text = gen.program();
    std::vector<int32_t> seed;
    for (int v = 0; v < kVars + 3; ++v) seed.push_back(kInteresting[seeds() % std::size(kInteresting)]);
    SCOPED_TRACE("program " + std::to_string(p));
    expect_same(text, seed);
  }
}

}  // namespace
}  // namespace vexor::test
