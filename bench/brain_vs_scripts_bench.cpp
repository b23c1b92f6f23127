// One simulation step of 256 elements, each running the same 40-statement
// arithmetic brain over variables kept in its element record, next to the
// same logic as plain C++ over the same record fields and as LuaJIT and Lua
// 5.4 scripts over a table per element. The scripts run as child processes
// and time themselves; every variant is checked against the C++ result.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "brain/brain_build.h"
#include "builtins/engine_table.h"
#include "brain/code_memory.h"
#include "core/arena.h"

namespace vexor {
namespace {

constexpr int kElements = 256;
constexpr int kVars = 8;  // t, then a..g
constexpr const char* kVarNames[kVars] = {"t", "a", "b", "c", "d", "e", "f", "g"};

// The 39 statements after the step counter, as (form, target, A, B, C, k).
// Forms (every one keeps non-negative values bounded, so truncating and
// flooring division agree and nothing wraps):
//   A: K = [A*3+B]/5+k
//   B: K = A/2+B/3+[C>A]*k
//   C: K = [A+B+t]/4-[C<B]+k
//   D: K = [A*[A>=B]+B*[A<B]]/2+k        (half the larger, plus k)
#define VEXOR_STEP_STATEMENTS(X)                                                                                   \
  X(A, 1, 2, 3, 5, 1) X(B, 4, 7, 5, 6, 2) X(C, 7, 5, 7, 7, 3) X(D, 3, 3, 1, 1, 4) X(A, 6, 1, 3, 2, 5)              \
  X(B, 2, 6, 5, 3, 6) X(C, 5, 4, 7, 4, 7) X(D, 1, 2, 1, 5, 1) X(A, 4, 7, 3, 6, 2) X(B, 7, 5, 5, 7, 3)              \
  X(C, 3, 3, 7, 1, 4) X(D, 6, 1, 1, 2, 5) X(A, 2, 6, 3, 3, 6) X(B, 5, 4, 5, 4, 7) X(C, 1, 2, 7, 5, 1)              \
  X(D, 4, 7, 1, 6, 2) X(A, 7, 5, 3, 7, 3) X(B, 3, 3, 5, 1, 4) X(C, 6, 1, 7, 2, 5) X(D, 2, 6, 1, 3, 6)              \
  X(A, 5, 4, 3, 4, 7) X(B, 1, 2, 5, 5, 1) X(C, 4, 7, 7, 6, 2) X(D, 7, 5, 1, 7, 3) X(A, 3, 3, 3, 1, 4)              \
  X(B, 6, 1, 5, 2, 5) X(C, 2, 6, 7, 3, 6) X(D, 5, 4, 1, 4, 7) X(A, 1, 6, 2, 5, 2) X(B, 4, 3, 6, 6, 3)              \
  X(C, 7, 1, 2, 7, 4) X(D, 3, 7, 6, 1, 5) X(A, 6, 4, 2, 2, 6) X(B, 2, 2, 6, 3, 7) X(C, 5, 6, 2, 4, 1)              \
  X(D, 1, 3, 6, 5, 2) X(A, 4, 1, 2, 6, 3) X(B, 7, 7, 6, 7, 4) X(C, 3, 4, 2, 1, 5)

struct Statement {
  char form;
  int k_target, a, b, c, k;
};
#define VEXOR_STATEMENT_ROW(form, K, A, B, C, k) {#form[0], K, A, B, C, k},
constexpr Statement kStatements[] = {VEXOR_STEP_STATEMENTS(VEXOR_STATEMENT_ROW)};
static_assert(std::size(kStatements) + 1 == 40, "a step is 40 statements");

// --- plain C++ over the record ----------------------------------------------

#define V(n) L[kLocalCount - 1 - (n)]
#define CPP_A(K, A, B, C, k) V(K) = (V(A) * 3 + V(B)) / 5 + k;
#define CPP_B(K, A, B, C, k) V(K) = V(A) / 2 + V(B) / 3 + (V(C) > V(A)) * k;
#define CPP_C(K, A, B, C, k) V(K) = (V(A) + V(B) + V(0)) / 4 - (V(C) < V(B)) + k;
#define CPP_D(K, A, B, C, k) V(K) = (V(A) * (V(A) >= V(B)) + V(B) * (V(A) < V(B))) / 2 + k;
#define CPP_STATEMENT(form, K, A, B, C, k) CPP_##form(K, A, B, C, k)

void cpp_step(ElementRecord& e) {
  int32_t* L = e.locals_storage;
  V(0) = V(0) + 1 - (V(0) > 999) * 1000;
  VEXOR_STEP_STATEMENTS(CPP_STATEMENT)
}

int32_t& var(ElementRecord& e, int n) { return e.locals_storage[kLocalCount - 1 - n]; }

void seed(ElementRecord& e, int index) {
  for (int v = 0; v < kVars; ++v) var(e, v) = (index * 7 + v * 13) % 100;
}

int64_t checksum(const ElementRecord* records) {
  int64_t sum = 0;
  for (int j = 0; j < kElements; ++j)
    for (int v = 0; v < kVars; ++v) sum += records[j].locals_storage[kLocalCount - 1 - v];
  return sum;
}

// Checksum of the C++ reference after `steps` steps from the seed.
int64_t reference_checksum(int64_t steps) {
  std::vector<ElementRecord> records(kElements);
  for (int j = 0; j < kElements; ++j) seed(records[j], j);
  for (int64_t s = 0; s < steps; ++s)
    for (ElementRecord& e : records) cpp_step(e);
  return checksum(records.data());
}

// --- the brain and the scripts, written from the statement table --------------

std::string brain_text() {
  std::string t;
  for (const char* name : kVarNames) t += "var " + std::string(name) + "\r\n";
  t += "t=t+1-[t>999]*1000";
  for (const Statement& s : kStatements) {
    std::string K = kVarNames[s.k_target], A = kVarNames[s.a], B = kVarNames[s.b], C = kVarNames[s.c];
    std::string k = std::to_string(s.k);
    t += "\r\n" + K + "=";
    switch (s.form) {
      case 'A': t += "[" + A + "*3+" + B + "]/5+" + k; break;
      case 'B': t += A + "/2+" + B + "/3+[" + C + ">" + A + "]*" + k; break;
      case 'C': t += "[" + A + "+" + B + "+t]/4-[" + C + "<" + B + "]+" + k; break;
      default: t += "[" + A + "*[" + A + ">=" + B + "]+" + B + "*[" + A + "<" + B + "]]/2+" + k; break;
    }
  }
  return t;
}

// `jit`: LuaJIT numbers are doubles, so division floors explicitly; Lua 5.4
// uses its integer floor division. Both print "<ns per step> <checksum>".
std::string lua_script(bool jit) {
  auto f = [](int n) { return "r." + std::string(kVarNames[n]); };
  auto div = [jit](const std::string& x, int d) {
    return jit ? "floor((" + x + ")/" + std::to_string(d) + ")" : "(" + x + ")//" + std::to_string(d);
  };
  auto truth = [](const std::string& cond) { return "(" + cond + " and 1 or 0)"; };
  std::ostringstream s;
  s << "local floor = math.floor\n"
    << "local steps = tonumber(arg[1])\n"
    << "local els = {}\n"
    << "for j = 0, " << kElements - 1 << " do\n  local r = {}\n";
  for (int v = 0; v < kVars; ++v) s << "  r." << kVarNames[v] << " = (j*7 + " << v * 13 << ") % 100\n";
  s << "  els[j+1] = r\nend\n"
    << "local function step()\n  for i = 1, " << kElements << " do\n    local r = els[i]\n"
    << "    r.t = r.t + 1 - " << truth("r.t > 999") << "*1000\n";
  for (const Statement& st : kStatements) {
    std::string K = f(st.k_target), A = f(st.a), B = f(st.b), C = f(st.c), k = std::to_string(st.k);
    s << "    " << K << " = ";
    switch (st.form) {
      case 'A': s << div(A + "*3+" + B, 5) << "+" << k; break;
      case 'B': s << div(A, 2) << "+" << div(B, 3) << "+" << truth(C + ">" + A) << "*" << k; break;
      case 'C': s << div(A + "+" + B + "+r.t", 4) << "-" << truth(C + "<" + B) << "+" << k; break;
      default:
        s << div(A + "*" + truth(A + ">=" + B) + "+" + B + "*" + truth(A + "<" + B), 2) << "+" << k;
        break;
    }
    s << "\n";
  }
  s << "  end\nend\n"
    << "local t0 = os.clock()\n"
    << "for n = 1, steps do step() end\n"
    << "local t1 = os.clock()\n"
    << "local sum = 0\n"
    << "for i = 1, " << kElements << " do local r = els[i]; sum = sum";
  for (int v = 0; v < kVars; ++v) s << " + r." << kVarNames[v];
  s << " end\n"
    << "print(string.format(\"%.1f %d\", (t1 - t0) * 1e9 / steps, sum))\n";
  return s.str();
}

// Per-step figures of this run, for the ratios.
double g_brain_ns = 0;

void report_step(benchmark::State& state, double ns, const char* ratio_name, double ratio) {
  state.counters["ns_per_step"] = ns;
  state.counters["ns_per_statement"] = ns / (kElements * 40.0);
  if (ratio > 0) state.counters[ratio_name] = ratio;
}

// --- benchmarks --------------------------------------------------------------

// Builds `text` for every element with the engine's table in `mode`; false
// (and the state skipped) when a brain fails.
bool build_step_brains(benchmark::State& state, const std::string& text, BrainCodeMode mode,
                       BrainBuildResult* built) {
  std::vector<BrainBuildElement> list;
  for (int j = 0; j < kElements; ++j) list.push_back({"e" + std::to_string(j), "step.bra"});
  BrainBuildOptions options;
  options.table = engine_builtin_table();
  options.mode = mode;
  options.read = [&text](const std::string&, std::string* bytes) {
    *bytes = text;
    return true;
  };
  *built = build_all_brains(list, options);
  if (!built->message_boxes.empty()) {
    state.SkipWithError(built->message_boxes[0].c_str());
    return false;
  }
  return true;
}

// Runs every element's brain once per benchmark iteration; ns per step.
double time_brain_steps(benchmark::State& state, ElementRecord* records) {
  auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    for (int j = 0; j < kElements; ++j) brain_call(records[j].brain_entry, &records[j]);
  }
  return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() /
         static_cast<double>(state.iterations());
}

using SeedFn = void (*)(ElementRecord&, int);
using StepFn = void (*)(ElementRecord&);
using ChecksumFn = int64_t (*)(const ElementRecord*);

// Runs `step` over 256 records seeded by `seed_with` once per benchmark
// iteration; ns per step.
double time_cpp_steps(benchmark::State& state, SeedFn seed_with, StepFn step) {
  std::vector<ElementRecord> records(kElements);
  for (int j = 0; j < kElements; ++j) seed_with(records[j], j);
  auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    for (ElementRecord& e : records) step(e);
    benchmark::ClobberMemory();
  }
  double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() /
              static_cast<double>(state.iterations());
  benchmark::DoNotOptimize(records.data());
  return ns;
}

// Times `text` as every element's brain and checks the records against
// `cpp_step` run as many times; ns per step, or 0 when the run was skipped.
double time_checked_brain_steps(benchmark::State& state, const std::string& text, SeedFn seed_with,
                                StepFn cpp_step, ChecksumFn sum) {
  const BrainCodeMode mode = state.range(0) ? BrainCodeMode::kOptimising : BrainCodeMode::kReference;
  BrainBuildResult built;
  if (!build_step_brains(state, text, mode, &built)) return 0;
  ElementRecord* records = arena().elements;
  std::vector<ElementRecord> expected(kElements);
  for (int j = 0; j < kElements; ++j) {
    seed_with(records[j], j);
    seed_with(expected[j], j);
  }
  const double ns = time_brain_steps(state, records);
  for (int64_t s = 0; s < static_cast<int64_t>(state.iterations()); ++s)
    for (ElementRecord& e : expected) cpp_step(e);
  if (sum(records) != sum(expected.data())) {
    state.SkipWithError("brain result differs from the C++ reference");
    return 0;
  }
  state.counters["ns_per_step"] = ns;
  return ns;
}

double g_reference_brain_ns = 0;

// Arg 0: the reference code generator; 1: the optimising one.
void BM_StepBrain(benchmark::State& state) {
  const BrainCodeMode mode = state.range(0) ? BrainCodeMode::kOptimising : BrainCodeMode::kReference;
  BrainBuildResult built;
  if (!build_step_brains(state, brain_text(), mode, &built)) return;
  ElementRecord* records = arena().elements;
  for (int j = 0; j < kElements; ++j) seed(records[j], j);
  const double ns = time_brain_steps(state, records);
  if (checksum(records) != reference_checksum(static_cast<int64_t>(state.iterations()))) {
    state.SkipWithError("brain result differs from the C++ reference");
    return;
  }
  (mode == BrainCodeMode::kOptimising ? g_brain_ns : g_reference_brain_ns) = ns;
  report_step(state, ns, "", 0);
  state.counters["code_bytes"] = built.code_bytes;
}
BENCHMARK(BM_StepBrain)->Arg(0)->Arg(1);

void BM_StepCpp(benchmark::State& state) {
  const double ns = time_cpp_steps(state, seed, cpp_step);
  report_step(state, ns, "brain_over_cpp", g_brain_ns > 0 ? g_brain_ns / ns : 0);
  if (g_reference_brain_ns > 0) state.counters["reference_brain_over_cpp"] = g_reference_brain_ns / ns;
}
BENCHMARK(BM_StepCpp);

// --- a step with built-in calls ------------------------------------------------
// Each of 8 variables per element goes through the engine's integer helpers:
//   v = limit(v + abs(w - 50) / 4 - between(w, 20, 60) * 3, 0, 999)
//   v = subtract(sum(v, k), w / 8) and 1023
// with w the next variable; 24 statements, 56 built-in calls per element.

constexpr int kCallStatements = 24;

std::string calls_brain_text() {
  std::string t;
  for (const char* name : kVarNames) t += "var " + std::string(name) + "\r\n";
  for (int i = 0; i < kCallStatements; ++i) {
    std::string v = kVarNames[i % kVars], w = kVarNames[(i + 1) % kVars];
    if (i % 2 == 0) {
      t += v + "=limit(" + v + "+abs(" + w + "-50)/4-between(" + w + ",20,60)*3,0,999)\r\n";
    } else {
      t += v + "=subtract(sum(" + v + "," + std::to_string(i) + ")," + w + "/8) and 1023\r\n";
    }
  }
  return t;
}

int32_t cpp_limit(int32_t a, int32_t lo, int32_t hi) { return a < lo ? lo : a >= hi ? hi : a; }

void cpp_calls_step(ElementRecord& e) {
  for (int i = 0; i < kCallStatements; ++i) {
    int32_t& v = var(e, i % kVars);
    int32_t w = var(e, (i + 1) % kVars);
    if (i % 2 == 0) {
      int32_t d = w - 50 < 0 ? 50 - w : w - 50;
      v = cpp_limit(v + d / 4 - (20 <= w && w <= 60 ? -1 : 0) * 3, 0, 999);
    } else {
      v = ((v + i) - w / 8) & 1023;
    }
  }
}

double g_calls_brain_ns = 0;

void BM_CallsStepBrain(benchmark::State& state) {
  const double ns = time_checked_brain_steps(state, calls_brain_text(), seed, cpp_calls_step, checksum);
  if (state.range(0) != 0) g_calls_brain_ns = ns;
}
BENCHMARK(BM_CallsStepBrain)->Arg(0)->Arg(1);

void BM_CallsStepCpp(benchmark::State& state) {
  const double ns = time_cpp_steps(state, seed, cpp_calls_step);
  state.counters["ns_per_step"] = ns;
  if (g_calls_brain_ns > 0) state.counters["brain_over_cpp"] = g_calls_brain_ns / ns;
}
BENCHMARK(BM_CallsStepCpp);

// --- a step mixing computed-in-line and ordinary calls ----------------------------
// 32 statements per element, 8 of them calls that read or write the record
// (so kept variables go back to it there), the rest over the integer helpers
// the optimising code computes in line:
//   v = wrap(v + factor_512(w, 700), 0, 999)
//   v = divide(multiply(v, 3), 7) + limit(w, 10, 90)
//   position_x_add(element, v - w)
//   v = v + between(position_x(element) and 1023, 100, 900)

constexpr int kMixedStatements = 32;

std::string mixed_brain_text() {
  std::string t;
  for (const char* name : kVarNames) t += "var " + std::string(name) + "\r\n";
  for (int i = 0; i < kMixedStatements; ++i) {
    std::string v = kVarNames[i % kVars], w = kVarNames[(i + 3) % kVars];
    switch (i % 4) {
      case 0: t += v + "=wrap(" + v + "+factor_512(" + w + ",700),0,999)\r\n"; break;
      case 1: t += v + "=divide(multiply(" + v + ",3),7)+limit(" + w + ",10,90)\r\n"; break;
      case 2: t += "position_x_add(element," + v + "-" + w + ")\r\n"; break;
      default: t += v + "=" + v + "+between(position_x(element) and 1023,100,900)\r\n"; break;
    }
  }
  return t;
}

void cpp_mixed_step(ElementRecord& e) {
  int32_t& x = e.ints()[field::kPositionX];
  for (int i = 0; i < kMixedStatements; ++i) {
    int32_t& v = var(e, i % kVars);
    int32_t w = var(e, (i + 3) % kVars);
    switch (i % 4) {
      case 0: {
        int32_t f = (w * 700) >> 9;  // w stays small: no wrap-around
        int32_t r = v + (f == -1 ? 0 : f);
        v = r >= 0 && r <= 999 ? r : ((r % 1000) + 1000) % 1000;
        break;
      }
      case 1: v = v * 3 / 7 + (w < 10 ? 10 : w >= 90 ? 90 : w); break;
      case 2: x = static_cast<int32_t>(static_cast<uint32_t>(x) + static_cast<uint32_t>(v - w)); break;
      default: {
        int32_t p = x & 1023;
        v += 100 <= p && p <= 900 ? -1 : 0;
        break;
      }
    }
  }
}

int64_t mixed_checksum(const ElementRecord* records) {
  int64_t sum = checksum(records);
  for (int j = 0; j < kElements; ++j) sum += records[j].ints()[field::kPositionX];
  return sum;
}

// The mixed step's records: positions spread out so `between` sees both sides.
void mixed_seed(ElementRecord& e, int index) {
  seed(e, index);
  e.ints()[field::kPositionX] = index * 5000;
}

double g_mixed_brain_ns = 0;

void BM_MixedCallsStepBrain(benchmark::State& state) {
  const double ns = time_checked_brain_steps(state, mixed_brain_text(), mixed_seed, cpp_mixed_step, mixed_checksum);
  if (state.range(0) != 0) g_mixed_brain_ns = ns;
}
BENCHMARK(BM_MixedCallsStepBrain)->Arg(0)->Arg(1);

void BM_MixedCallsStepCpp(benchmark::State& state) {
  const double ns = time_cpp_steps(state, mixed_seed, cpp_mixed_step);
  state.counters["ns_per_step"] = ns;
  if (g_mixed_brain_ns > 0) state.counters["brain_over_cpp"] = g_mixed_brain_ns / ns;
}
BENCHMARK(BM_MixedCallsStepCpp);

// --- compile time ----------------------------------------------------------------
// 256 different brains of 200 lines each (the step's statement forms with
// constants that differ per brain, ifs and a call every few lines), built in
// one pass.

std::string large_brain_text(int index) {
  std::string t;
  for (const char* name : kVarNames) t += "var " + std::string(name) + "\r\n";
  for (int line = 0; line < 200 - kVars; ++line) {
    std::string K = kVarNames[(line + index) % kVars], A = kVarNames[(line * 3 + 1) % kVars];
    std::string B = kVarNames[(line * 5 + index) % kVars], k = std::to_string(index * 211 + line);
    switch (line % 5) {
      case 0: t += K + "=[" + A + "*3+" + B + "]/5+" + k; break;
      case 1: t += K + "=" + A + "/2+" + B + "/3+[" + K + ">" + A + "]*" + k; break;
      case 2: t += "if " + A + "<" + k; break;
      case 3: t += K + "=limit(" + A + "+" + B + "," + k + ",99999)"; break;
      default: t += "endif"; break;
    }
    t += "\r\n";
  }
  return t;
}

void BM_CompileLargeBrains(benchmark::State& state) {
  const BrainCodeMode mode = state.range(0) ? BrainCodeMode::kOptimising : BrainCodeMode::kReference;
  std::vector<std::string> texts;
  std::vector<BrainBuildElement> list;
  for (int j = 0; j < kElements; ++j) {
    texts.push_back(large_brain_text(j));
    list.push_back({"e" + std::to_string(j), std::to_string(j)});
  }
  BrainBuildOptions options;
  options.table = engine_builtin_table();
  options.mode = mode;
  options.read = [&texts](const std::string& path, std::string* bytes) {
    *bytes = texts[static_cast<size_t>(std::stoi(path))];
    return true;
  };
  BrainBuildResult built;
  for (auto _ : state) built = build_all_brains(list, options);
  if (!built.message_boxes.empty()) {
    state.SkipWithError(built.message_boxes[0].c_str());
    return;
  }
  state.counters["code_bytes"] = built.code_bytes;
}
BENCHMARK(BM_CompileLargeBrains)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

bool on_path(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "");
  std::string dir;
  while (std::getline(dirs, dir, ':'))
    if (!dir.empty() && ::access((dir + "/" + program).c_str(), X_OK) == 0) return true;
  return false;
}

// Runs `program script steps` once per iteration; the script's own timing is
// the figure (process start and table setup are outside it).
void run_script(benchmark::State& state, const char* program, bool jit, const char* ratio_name) {
  if (!on_path(program)) {
    state.SkipWithError((std::string(program) + " not installed").c_str());
    return;
  }
  const int64_t steps = state.range(0);
  namespace fs = std::filesystem;
  fs::path script = fs::temp_directory_path() /
                    ("vexor_step_" + std::string(program) + "_" + std::to_string(::getpid()) + ".lua");
  std::ofstream(script) << lua_script(jit);
  const int64_t expected = reference_checksum(steps);
  double ns = 0;
  std::string error;
  for (auto _ : state) {
    std::string command = std::string(program) + " " + script.string() + " " + std::to_string(steps) + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string out;
    char buffer[256];
    while (pipe && std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    int status = pipe ? ::pclose(pipe) : -1;
    double run_ns = 0;
    long long sum = 0;
    if (status != 0 || std::sscanf(out.c_str(), "%lf %lld", &run_ns, &sum) != 2) {
      error = std::string(program) + " failed: " + out;
      break;
    }
    if (sum != expected) {
      error = std::string(program) + " result differs from the C++ reference";
      break;
    }
    ns = run_ns;
  }
  fs::remove(script);
  if (!error.empty()) {
    state.SkipWithError(error.c_str());
    return;
  }
  report_step(state, ns, ratio_name, g_brain_ns > 0 ? ns / g_brain_ns : 0);
}

void BM_StepLuaJit(benchmark::State& state) { run_script(state, "luajit", true, "luajit_over_brain"); }
BENCHMARK(BM_StepLuaJit)->Arg(20000)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_StepLua54(benchmark::State& state) { run_script(state, "lua5.4", false, "lua_over_brain"); }
BENCHMARK(BM_StepLua54)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vexor
