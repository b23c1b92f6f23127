// Expressions compiled and executed, checked against a small independent
// evaluator of the precedence, left-to-right and wrap-around rules, and a
// table of hand-picked statements.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <random>

#include "brain_rig.h"
#include "core/arena.h"

namespace vexor::test {
namespace {

// --- the model ---------------------------------------------------------------

int32_t wrap(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }
// Negation through wrap, so neg(INT_MIN) stays INT_MIN instead of overflowing.
int32_t neg(int32_t v) { return wrap(-static_cast<int64_t>(v)); }

// An operand of the model. A negated variable remembers its raw value, so that comparisons can
// follow the compiled form and not simple negation.
struct Term {
  std::string text;
  int32_t value = 0;     // value as an operand
  bool neg_var = false;  // a negated variable: comparisons mirror
  int32_t raw = 0;       // the variable's own value when neg_var
};

// The enumerators are in precedence order, tightest first, and evaluate uses their numbers as
// levels. kOpCount also bounds the generator's random pick.
enum Op { kDiv, kMul, kSub, kAdd, kNe, kLt, kGt, kLe, kGe, kOr, kAnd, kXor, kOpCount };
// The word operators carry their blanks: the error tests show that "1or b" is read as one unknown
// symbol.
constexpr const char* kOpText[kOpCount] = {"/", "*", "-", "+", "<>", "<", ">", "<=", ">=", " or ", " and ", " xor "};

// Only comparison operators reach this, so default stands for kGe.
bool compare(Op op, int32_t l, int32_t r) {
  switch (op) {
    case kNe: return l != r;
    case kLt: return l < r;
    case kGt: return l > r;
    case kLe: return l <= r;
    default: return l >= r;
  }
}
// Swaps direction for a comparison against a negated variable: l < -r is checked as -l > r. kNe
// maps to itself.
Op mirror(Op op) {
  switch (op) {
    case kLt: return kGt;
    case kGt: return kLt;
    case kLe: return kGe;
    case kGe: return kLe;
    default: return op;
  }
}

// Division by zero gives INT_MAX, and a divisor of -1 gives the wrapped negation, so INT_MIN/-1
// gives INT_MIN instead of trapping. Any other divisor truncates toward zero, as C++ does. A
// comparison returns its bool as 1 or 0. If the right term is a negated variable, the mirrored
// comparison against its raw value is used, e.g. a=2, b=3 in "a<-b" checks -2 > 3 and gives 0.
int32_t apply(Op op, int32_t l, const Term& right) {
  int32_t r = right.value;
  switch (op) {
    case kDiv: return r == 0 ? INT_MAX : r == -1 ? neg(l) : l / r;
    case kMul: return wrap(static_cast<int64_t>(l) * r);
    case kSub: return wrap(static_cast<int64_t>(l) - r);
    case kAdd: return wrap(static_cast<int64_t>(l) + r);
    case kOr: return l | r;
    case kAnd: return l & r;
    case kXor: return l ^ r;
    default:
      if (right.neg_var) return compare(mirror(op), neg(l), right.raw);
      return compare(op, l, r);
  }
}

// Each operator is its own precedence level, tightest first, left to right.
int32_t evaluate(std::vector<Term> terms, std::vector<Op> ops) {
  for (int level = 0; level < kOpCount; ++level) {
    for (size_t i = 0; i < ops.size();) {
      if (ops[i] != level) {
        ++i;
        continue;
      }
      Term result;
      result.value = apply(ops[i], terms[i].value, terms[i + 1]);
      terms[i] = result;
      terms.erase(terms.begin() + static_cast<long>(i) + 1);
      ops.erase(ops.begin() + static_cast<long>(i));
      // The scan restarts after each collapse, so the leftmost remaining operator of a level
      // always goes first, which gives left-to-right order: 10/4*3 gives 2*3=6.
      i = 0;
    }
  }
  // Only one term is left once every level has been collapsed.
  return terms[0].value;
}

// --- generated expressions ---------------------------------------------------

constexpr int32_t kVarValues[] = {0, 1, -1, 7, -13, 100000, INT_MAX, INT_MIN, 3, -2};
constexpr const char* kVarNames[] = {"a", "b", "c"};

// The fixed seed makes every run generate the same expressions. vars holds a, b and c for the
// brain being built.
struct Generator {
  std::mt19937 rng{12345};
  int32_t vars[3] = {0, 0, 0};

  // Returns a value in 0..n-1.
  int pick(int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); }

  // single_group is true when the whole expression is one bracket group, with or without a leading
  // minus.
  struct Expr {
    std::string text;
    int32_t value;
    int terms;
    bool single_group;
  };

  // A term is negated 3 times in 10. At depth 0 it is a number or a variable. Deeper, kinds 2 and
  // 3 both give a bracket group, so groups are twice as likely as calls (kind 4).
  Term term(int depth) {
    Term t;
    bool negate = pick(10) < 3;
    int kind = pick(depth > 0 ? 5 : 2);
    if (kind == 0) {
      static constexpr int32_t kNumbers[] = {0, 1, 2, 3, 5, 10, 255, 65536, 2147483647, 1000000};
      int32_t v = kNumbers[pick(10)];
      // One number in four is written in hex, e.g. 255 becomes "0xff".
      t.text = pick(4) == 0 ? "0x" + [&] { char b[16]; std::snprintf(b, sizeof b, "%x", v); return std::string(b); }()
                            : std::to_string(v);
      t.value = negate ? neg(v) : v;
    } else if (kind == 1) {
      int k = pick(3);
      t.text = kVarNames[k];
      t.value = negate ? neg(vars[k]) : vars[k];
      // Only variables are marked, because a negated literal compares plainly ("negated immediate
      // compares plainly" below).
      t.neg_var = negate;
      t.raw = vars[k];
    } else if (kind == 2 || kind == 3) {
      Expr inner = expr(depth - 1);
      t.text = "[" + inner.text + "]";
      t.value = negate ? neg(inner.value) : inner.value;
    } else {
      Expr a = argument(depth - 1), b = argument(depth - 1);
      bool is_sub = pick(2) == 0;
      // The model of the built-ins: sub2 is a-b and twice is 2a, both wrapped to 32 bits.
      int32_t v = is_sub ? wrap(static_cast<int64_t>(a.value) - b.value) : wrap(static_cast<int64_t>(a.value) * 2);
      t.text = is_sub ? "sub2(" + a.text + "," + b.text + ")" : "twice(" + a.text + ")";
      t.value = negate ? neg(v) : v;
    }
    // The minus is put in front after the text is built, so a negated group reads "-[...]".
    if (negate) t.text = "-" + t.text;
    return t;
  }

  // One to four terms, joined by random operators, and valued by the model over copies of terms
  // and ops.
  Expr expr(int depth) {
    std::vector<Term> terms{term(depth)};
    std::vector<Op> ops;
    int more = pick(4);
    std::string text = terms[0].text;
    for (int i = 0; i < more; ++i) {
      Op op = static_cast<Op>(pick(kOpCount));
      terms.push_back(term(depth));
      ops.push_back(op);
      text += kOpText[op] + terms.back().text;
    }
    // text[1] catches "-[", the negated group; a negated call such as "-twice([..." has 't' there
    // and does not count.
    bool group = terms.size() == 1 && terms[0].text.find('[') != std::string::npos &&
                 (terms[0].text[0] == '[' || terms[0].text[1] == '[');
    return {text, evaluate(terms, ops), static_cast<int>(terms.size()), group};
  }

  // A bracket group alone is no call argument; give it an operation.
  Expr argument(int depth) {
    Expr e = expr(depth);
    // Appending "+0" leaves the value unchanged; the error test "group alone as an argument" shows
    // the compiler refuses a bare group.
    if (e.single_group) {
      e.text += "+0";
    }
    return e;
  }
};

// Both code generators against the model, and against each other on the
// whole element record.
TEST(BrainExpressionTest, GeneratedExpressionsMatchTheModel) {
  Generator gen;
  constexpr int kBrains = 25;
  constexpr int kPerBrain = 100;
  int checked = 0;
  for (int brain = 0; brain < kBrains; ++brain) {
    // All expressions of one brain share these values of a, b and c, drawn from kVarValues, which
    // includes the 32-bit extremes.
    for (int32_t& v : gen.vars) v = kVarValues[gen.pick(10)];
    std::vector<std::string> lines = {"var a", "var b", "var c"};
    std::vector<Generator::Expr> exprs;
    for (int k = 0; k < kPerBrain; ++k) {
      lines.push_back("var r" + std::to_string(k));
      // Depth 3 allows groups and calls nested three deep.
      exprs.push_back(gen.expr(3));
      lines.push_back("r" + std::to_string(k) + "=" + exprs.back().text);
    }
    // Indexed by mode == kOptimising, so index 1 is the optimising run and index 0 the other mode.
    ElementRecord records[2];
    for (BrainCodeMode mode : kBothModes) {
      SCOPED_TRACE(mode_name(mode));
      BrainRig rig(test_builtin_table(), mode);
      ASSERT_TRUE(rig.compile(lines)) << rig.error();
      ElementRecord& e = fresh_element();
      // Locals follow declaration order: a, b and c are 0..2, and r<k> is 3+k.
      for (int k = 0; k < 3; ++k) local(e, k) = gen.vars[k];
      rig.run(e);
      for (int k = 0; k < kPerBrain; ++k) {
        EXPECT_EQ(local(e, 3 + k), exprs[k].value)
            << exprs[k].text << " with a=" << gen.vars[0] << " b=" << gen.vars[1] << " c=" << gen.vars[2];
        ++checked;
      }
      records[mode == BrainCodeMode::kOptimising] = e;
    }
    // The whole record must match byte for byte between the modes, including every local, not just
    // the checked results.
    EXPECT_EQ(std::memcmp(&records[0], &records[1], sizeof(ElementRecord)), 0) << "brain " << brain;
  }
  // Confirms that every expression was checked in both modes: 2*25*100 = 5000.
  EXPECT_EQ(checked, 2 * kBrains * kPerBrain);
}

// --- hand-picked statements --------------------------------------------------

struct RunCase {
  const char* what;
  // a, b and c are stored into locals 1..3 before the run, and expected_x is read back from local
  // 0.
  std::vector<std::string> body;  // after "var x", "var a", "var b", "var c"
  int32_t a, b, c;
  int32_t expected_x;
};

// Worked examples: "a or b and c xor 1" with 4,2,6 gives (4|2)=6, 6&6=6, 6^1=7. "a+b-c" with
// 1,10,100 gives 1+(10-100)=-89. The unit rows give 1.5mt=768000, so 1mt=512000, and 2.0009mt is
// read as 2.000mt=1024000. The rec5 row expects the sum of its five arguments, 3-3+8+4+3=15.
const RunCase kRunCases[] = {
    {"division binds tighter than product", {"x=10*3/4"}, 0, 0, 0, 0},
    {"left to right inside a level", {"x=10/4*3"}, 0, 0, 0, 6},
    {"product before sum", {"x=2+3*4"}, 0, 0, 0, 14},
    {"minus binds tighter than plus", {"x=a+b-c"}, 1, 10, 100, -89},
    {"subtractions left to right", {"x=10-2-3"}, 0, 0, 0, 5},
    {"or before and before xor", {"x=a or b and c xor 1"}, 4, 2, 6, 7},
    {"sum wraps", {"x=2147483647+1"}, 0, 0, 0, INT_MIN},
    {"product wraps", {"x=65536*65536"}, 0, 0, 0, 0},
    {"division truncates toward zero", {"x=-7/2"}, 0, 0, 0, -3},
    {"division by negative truncates", {"x=7/-2"}, 0, 0, 0, -3},
    {"division by zero literal", {"x=5/0"}, 0, 0, 0, INT_MAX},
    {"division by zero variable", {"x=a/b"}, -9, 0, 0, INT_MAX},
    {"most negative by minus one", {"x=a/b"}, INT_MIN, -1, 0, INT_MIN},
    {"most negative by literal minus one", {"x=a/-1"}, INT_MIN, 0, 0, INT_MIN},
    {"less than", {"x=3<5"}, 0, 0, 0, 1},
    {"greater than false", {"x=3>5"}, 0, 0, 0, 0},
    {"not equal written <>", {"x=3<>3"}, 0, 0, 0, 0},
    {"not equal written ><", {"x=3><4"}, 0, 0, 0, 1},
    {"at most written =<", {"x=a=<3"}, 3, 0, 0, 1},
    {"at least written =>", {"x=a=>4"}, 3, 0, 0, 0},
    {"mirrored less with negated variable", {"x=a<-b"}, 2, 3, 0, 0},
    {"mirrored greater with negated variable", {"x=a>-b"}, 2, 3, 0, 1},
    {"mirrored at most with negated variable", {"x=a<=-b"}, -3, 3, 0, 1},
    {"mirrored at least with negated variable", {"x=a>=-b"}, -4, 3, 0, 0},
    {"negated immediate compares plainly", {"x=a<-5"}, -6, 0, 0, 1},
    {"equality in a condition", {"if a=b", "x=1", "else", "x=2", "endif"}, 4, 4, 0, 1},
    {"or binds before and", {"if a=1 or b=2 and c=3", "x=1", "else", "x=2", "endif"}, 1, 0, 0, 2},
    {"or then and true", {"if a=1 or b=2 and c=3", "x=1", "else", "x=2", "endif"}, 1, 0, 3, 1},
    {"bitwise or", {"x=12 or 3"}, 0, 0, 0, 15},
    {"bitwise and", {"x=12 and 10"}, 0, 0, 0, 8},
    {"bitwise xor", {"x=12 xor 10"}, 0, 0, 0, 6},
    {"or with negated variable", {"x=0 or -a"}, 5, 0, 0, -5},
    {"metres", {"x=1.5mt"}, 0, 0, 0, 768000},
    {"half a metre", {"x=0.5mt"}, 0, 0, 0, 256000},
    {"digits past the third decimal ignored", {"x=2.0009mt"}, 0, 0, 0, 1024000},
    {"negated metres", {"x=-2mt"}, 0, 0, 0, -1024000},
    {"degrees", {"x=90dg"}, 0, 0, 0, 46080},
    {"metres per second", {"x=1ms"}, 0, 0, 0, 17067},
    {"revolutions per minute", {"x=1rm"}, 0, 0, 0, 102},
    {"hexadecimal", {"x=0x1f"}, 0, 0, 0, 31},
    {"hexadecimal wraps", {"x=0xffffffff"}, 0, 0, 0, -1},
    {"leading zero decimal", {"x=007"}, 0, 0, 0, 7},
    {"plain copy", {"x=a"}, 42, 0, 0, 42},
    {"negated copy", {"x=-a"}, 42, 0, 0, -42},
    {"case is ignored", {"X=A+B"}, 1, 2, 0, 3},
    {"call", {"x=sub2(10,3)"}, 0, 0, 0, 7},
    {"upper-case call name", {"x=SUB2(10,3)"}, 0, 0, 0, 7},
    {"negated call", {"x=-sub2(10,3)"}, 0, 0, 0, -7},
    {"zero minus call", {"x=0-sub2(10,3)"}, 0, 0, 0, -7},
    {"product with negated call", {"x=a*-sub2(1,3)"}, 5, 0, 0, 10},
    {"negated group", {"x=-[a*sub2(1,3)]"}, 5, 0, 0, 10},
    {"group changes order", {"x=[a+b]*2"}, 1, 2, 0, 6},
    {"nested calls with expression arguments", {"x=sub2(sub2(10,1),twice(a+1))"}, 2, 0, 0, 3},
    {"call without arguments", {"x=seven()+1"}, 0, 0, 0, 8},
    {"argument expressions see variables", {"x=rec5(a,-a,b*2,c-1,[a]+0)"}, 3, 4, 5, 3 - 3 + 8 + 4 + 3},
    {"empty value is a call statement", {"x=5", "x="}, 0, 0, 0, 5},
    {"anything after a second = is ignored", {"x=a=b"}, 9, 1, 0, 9},
    {"if true branch", {"if a>0", "x=1", "else", "x=2", "endif"}, 5, 0, 0, 1},
    {"if false branch", {"if a>0", "x=1", "else", "x=2", "endif"}, -5, 0, 0, 2},
    {"any non-zero is true", {"x=3", "if a", "x=4", "endif"}, -1, 0, 0, 4},
    {"end if written with a blank", {"x=3", "if a", "x=4", "end if"}, 0, 0, 0, 3},
    {"nested blocks",
     {"if a>0", "if b>0", "x=1", "else", "x=2", "endif", "else", "if b>0", "x=3", "else", "x=4", "endif", "endif"},
     -1, 1, 0, 3},
    {"goto loop", {"x=0", "loop:", "x=x+1", "if x<10", "goto loop", "endif"}, 0, 0, 0, 10},
    {"forward goto", {"x=1", "goto skip", "x=2", "skip:", "x=x+10"}, 0, 0, 0, 11},
    {"gosub and return", {"x=0", "gosub add", "gosub add", "x=x*10", "return", "add:", "x=x+1", "return"}, 0, 0, 0, 20},
    {"return ends the run", {"x=1", "return", "x=2"}, 0, 0, 0, 1},
    {"label names keep inner blanks", {"x=0", "goto my spot", "x=5", "my spot:", "x=x+1"}, 0, 0, 0, 1},
    {"else written with a blank", {"if a>0", "x=1", "el se", "x=2", "endif"}, -1, 0, 0, 2},
    {"control words in any case", {"IF a>0", "X=1", "ELSE", "x=2", "EndIf"}, 5, 0, 0, 1},
    {"labels in any case", {"x=0", "Again:", "x=x+1", "if x<3", "GOTO again", "endif"}, 0, 0, 0, 3},
    {"minus after minus is unary", {"x=a--b"}, 5, 3, 0, 8},
    {"minus after plus is unary", {"x=a+-b"}, 5, 3, 0, 2},
    {"negated left operand of a subtraction", {"x=-a-b"}, 5, 3, 0, -8},
    {"negated immediate on the left", {"x=-5*a"}, 3, 0, 0, -15},
    {"negated immediate on the right", {"x=a*-5"}, 3, 0, 0, -15},
    {"negated call argument", {"x=twice(-a)"}, 4, 0, 0, -8},
    {"negated group inside a product", {"x=a*-[b+c]"}, 2, 3, 4, -14},
    {"comment after a statement", {"x=5 ; x=6"}, 0, 0, 0, 5},
    {"lone LF leaves the rest inside the comment", {"x=5 ; note\nx=6"}, 0, 0, 0, 5},
    {"semicolon inside quotes still starts a comment", {"x=7 ; \"a;b\""}, 0, 0, 0, 7},
};

// Every case is compiled on a fresh rig in both code modes.
TEST(BrainExpressionTest, HandPickedStatementsRun) {
  for (BrainCodeMode mode : kBothModes) {
    for (const RunCase& rc : kRunCases) {
      SCOPED_TRACE(std::string(rc.what) + " / " + mode_name(mode));
      std::vector<std::string> lines = {"var x", "var a", "var b", "var c"};
      lines.insert(lines.end(), rc.body.begin(), rc.body.end());
      BrainRig rig(test_builtin_table(), mode);
      ASSERT_TRUE(rig.compile(lines)) << rig.error();
      ElementRecord& e = fresh_element();
      local(e, 1) = rc.a;
      local(e, 2) = rc.b;
      local(e, 3) = rc.c;
      rig.run(e);
      EXPECT_EQ(local(e, 0), rc.expected_x);
    }
  }
}

TEST(BrainExpressionTest, ElementOffsetsAreRecordAddresses) {
  BrainRig rig;
  // element is the record's arena value, and element#n adds n*1024: #1 gives +1024 and #-2 gives
  // -2048.
  ASSERT_TRUE(rig.compile({"var x", "var y", "var z", "x=element", "y=element#1", "z=element#-2"})) << rig.error();
  ElementRecord& e = fresh_element(7);
  rig.run(e);
  int32_t self = arena_value(&e);
  EXPECT_EQ(local(e, 0), self);
  EXPECT_EQ(local(e, 1), self + 1024);
  EXPECT_EQ(local(e, 2), self - 2048);
}

TEST(BrainExpressionTest, CallsPassFiveRegistersAndTheElement) {
  BrainRig rig;
  // -v with v=-9 passes 9, 0x10 passes 16 and 2mt passes 1024000. The handler also records the
  // running element as self.
  ASSERT_TRUE(rig.compile({"var v", "var x", "v=-9", "x=rec5(1, -v, element#1, 0x10, 2mt)"})) << rig.error();
  ElementRecord& e = fresh_element(9);
  last_call() = {};
  rig.run(e);
  const CallRecord& r = last_call();
  EXPECT_EQ(r.calls, 1);
  EXPECT_EQ(r.args[0], 1);
  EXPECT_EQ(r.args[1], 9);
  EXPECT_EQ(r.args[2], arena_value(&e) + 1024);
  EXPECT_EQ(r.args[3], 16);
  EXPECT_EQ(r.args[4], 1024000);
  EXPECT_EQ(r.self, arena_value(&e));
  // The handler recorded a frame_alignment of 0 for this call.
  EXPECT_EQ(r.frame_alignment, 0u);
}

TEST(BrainExpressionTest, StackStaysAlignedInsideSubroutines) {
  BrainRig rig;
  // gosub nests two deep and each level calls rec5, so two calls are counted. x=15 is the sum
  // 1+2+3+4+5 that rec5 returns here.
  ASSERT_TRUE(rig.compile({"var x", "gosub one", "return", "one:", "gosub two", "x=rec5(1,2,3,4,5)", "return",
                           "two:", "x=rec5(1,2,3,4,5)", "return"}))
      << rig.error();
  ElementRecord& e = fresh_element();
  last_call() = {};
  rig.run(e);
  EXPECT_EQ(last_call().calls, 2);
  EXPECT_EQ(last_call().frame_alignment, 0u);
  EXPECT_EQ(local(e, 0), 15);
}

TEST(BrainExpressionTest, StringLiteralsReachHandlersInSourceOrder) {
  BrainRig rig;
  // A literal starting with ".\\" has that prefix replaced by folder_path, as the third argument's
  // expectation shows.
  rig.compiler().folder_path = "C:\\games\\demo\\";
  ASSERT_TRUE(rig.compile({"var x", "x=rec5(\"Line\\nTwo\", \"ab\\0cd\", \".\\Data\\Map.BMP\", \"\", 5)"}))
      << rig.error();
  ElementRecord& e = fresh_element();
  rig.run(e);
  const CallRecord& r = last_call();
  // Arguments reach the handler as arena values, and arena_pointer turns them back into text.
  // Escapes \n and \0 are decoded, and "" gives an empty text.
  EXPECT_STREQ(arena_pointer<const char>(r.args[0]), "Line\nTwo");
  EXPECT_EQ(std::memcmp(arena_pointer<const char>(r.args[1]), "ab\0cd", 6), 0);
  EXPECT_STREQ(arena_pointer<const char>(r.args[2]), "C:\\games\\demo\\Data\\Map.BMP");
  EXPECT_STREQ(arena_pointer<const char>(r.args[3]), "");
}

TEST(BrainExpressionTest, InnerCallTakesTheFirstLiteralOfTheLine) {
  BrainRig rig;
  ASSERT_TRUE(rig.compile({"var x", "x=rec5(\"outer\", 1, 2, 3, twice(\"inner\"))"})) << rig.error();
  ElementRecord& e = fresh_element();
  rig.run(e);
  const CallRecord& r = last_call();
  // twice() is compiled first, so it is given the first quoted text.
  EXPECT_STREQ(arena_pointer<const char>(r.args[0]), "inner");
  // twice doubled the literal's arena value, so halving it recovers the pointer to "outer".
  EXPECT_STREQ(arena_pointer<const char>(r.args[4] / 2), "outer");
}

TEST(BrainExpressionTest, StatementsWithoutOperationUseNoTemporary) {
  // Bytes of one variable load or store, and of the final return.
  constexpr uint32_t kAccess = 6, kReturn = 1;
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    uint32_t bytes;
  } cases[] = {
      {"plain copy is one load and one store", {"var x", "var y", "x=y"}, kAccess + kAccess + kReturn},
      {"empty value is one discarded load", {"var x", "x="}, kAccess + kReturn},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BrainRig rig;
    ASSERT_TRUE(rig.compile(c.lines)) << rig.error();
    // Measured from brain_start, so only this brain's bytes count.
    EXPECT_EQ(rig.compiler().code.pos - rig.compiler().brain_start, c.bytes);
  }
}

// --- the three worked statements of the code generator -------------------------

// position_y_set(e, y) stores y into variable 1 of the element addressed by e,
// so the run can be checked without the world.
VEXOR_BUILTIN(record_y_set) {
  // a1 is the element's arena value, turned back into its record; a2 is stored into local 1.
  local(*arena_pointer<ElementRecord>(a1), 1) = a2;
  return 0;
}
// A table with this one built-in, so the worked statements compile against it alone.
constexpr BuiltinRow kWorkedTable[] = {{"position_y_set", 2, 0, 1, record_y_set}};

TEST(BrainExpressionTest, WorkedStatementsRun) {
  struct Case {
    const char* what;
    std::vector<std::string> body;  // after "var speed", "var y"
    int32_t speed;
    int32_t expected_speed;
    int32_t expected_y;
  } cases[] = {
      {"double plus one", {"speed = speed*2+1"}, 20, 41, 0},
      {"double plus one of a negative", {"speed = speed*2+1"}, -3, -5, 0},
      {"double plus one wraps", {"speed = speed*2+1"}, INT_MAX, -1, 0},
      {"above 100 takes the if branch", {"if speed > 100", "speed = 1", "else", "speed = 2", "endif"}, 101, 1, 0},
      {"exactly 100 takes the else branch", {"if speed > 100", "speed = 1", "else", "speed = 2", "endif"}, 100, 2, 0},
      {"two metres to the running element", {"position_y_set(element,2mt)"}, 0, 0, 1024000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> lines = {"var speed", "var y"};
    lines.insert(lines.end(), c.body.begin(), c.body.end());
    // The rig is built from kWorkedTable alone, so position_y_set is the only built-in these
    // statements can call.
    BrainRig rig(kWorkedTable);
    ASSERT_TRUE(rig.compile(lines)) << rig.error();
    ElementRecord& e = fresh_element(11);
    local(e, 0) = c.speed;
    rig.run(e);
    EXPECT_EQ(local(e, 0), c.expected_speed);
    EXPECT_EQ(local(e, 1), c.expected_y);
  }
}

}  // namespace
}  // namespace vexor::test
