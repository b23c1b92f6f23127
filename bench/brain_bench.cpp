// Brain compile speed: one typical brain, one large generated brain (source
// lines per second), a whole project build, and the cost of running a
// compiled brain once.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "brain/brain_build.h"
#include "builtins/engine_table.h"
#include "brain/brain_compiler.h"
#include "brain/code_memory.h"
#include "core/arena.h"

namespace vexor {
namespace {

// About a hundred lines of the usual mix: header, arithmetic, calls,
// conditions, a loop and a subroutine.
std::string typical_brain(int variant) {
  std::string t = "var speed = 5\r\nvar count\r\nusermet height = 1.5 ; how high\r\nvar turn\r\n";
  t += "if count = 0\r\nspeed = " + std::to_string(variant) + "\r\nendif\r\n";
  for (int i = 0; i < 12; ++i) {
    t += "speed = speed*2/3+[count-1]*-4 ; update " + std::to_string(i) + "\r\n";
    t += "if speed > 100mt and count < 10 or turn >= 90dg\r\n";
    t += "  position_y_set(element, position_y(element)+height)\r\n";
    t += "  turn = limit(turn+1rm, -180dg, 180dg)\r\n";
    t += "else\r\n";
    t += "  velocity_x_set(element#1, factor_512(speed, sin_512(turn)))\r\n";
    t += "endif\r\n";
  }
  t += "count = 0\r\nloop:\r\ncount = count+1\r\nif count < 4\r\ngoto loop\r\nendif\r\n";
  t += "gosub tidy\r\nreturn\r\ntidy:\r\nprint(\"score\", 10, 20, score(element))\r\nreturn\r\n";
  return t;
}

// Lines of a brain text (CR LF separated; the last needs no terminator).
int64_t source_lines(const std::string& text) {
  int64_t lines = 1;
  for (size_t p = text.find("\r\n"); p != std::string::npos; p = text.find("\r\n", p + 2)) ++lines;
  return lines;
}

// Compiles `text` once per iteration into a fresh code buffer and reports
// source lines per second.
void compile_repeatedly(benchmark::State& state, const std::string& text) {
  std::vector<int32_t> stubs;
  code_memory_make_writable();
  generate_builtin_stubs(engine_builtin_table(), &stubs);
  BrainCompiler bc;
  compiler_start_build(bc, engine_builtin_table(), stubs);
  int32_t pool_mark = arena().string_pool_used;
  for (auto _ : state) {
    bc.code.pos = 0;
    arena().string_pool_used = pool_mark;
    if (!compile_brain_text(bc, text)) {
      state.SkipWithError(bc.compile_error.c_str());
      break;
    }
    benchmark::DoNotOptimize(bc.code.pos);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
  state.counters["source_lines"] = static_cast<double>(source_lines(text));
  state.counters["code_bytes"] = static_cast<double>(bc.code.pos);
  state.counters["lines_per_second"] = benchmark::Counter(
      static_cast<double>(source_lines(text)) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  code_memory_make_executable();
}

void BM_CompileTypicalBrain(benchmark::State& state) { compile_repeatedly(state, typical_brain(1)); }
BENCHMARK(BM_CompileTypicalBrain);

// A brain of `blocks` repetitions of a 40-line block: arithmetic, nested
// conditions, calls with expression arguments, comments and one label with
// its jumps per block (labels are limited per brain, so blocks <= 100).
std::string large_brain(int blocks) {
  std::string t = "var a\r\nvar b = 3\r\nusermet h = 1.5 ; height\r\nvar c\r\nvar turn\r\n";
  for (int i = 0; i < blocks; ++i) {
    std::string n = std::to_string(i);
    t += "l" + n + ":\r\n";
    t += "; block " + n + "\r\n";
    for (int k = 0; k < 8; ++k) {
      t += "a = a*3/[b+1]-c+" + std::to_string(k) + " ; arithmetic\r\n";
      t += "if a > 100mt and b < 10 or c >= 90dg\r\n";
      t += "  c = limit(c+1rm, -180dg, 180dg)\r\n";
      t += "else\r\n";
      t += "  b = factor_512(b, sin_512(turn+" + std::to_string(k) + "dg))\r\n";
      t += "endif\r\n";
      t += "turn = turn xor 255\r\n";
    }
    t += "gosub l" + n + "\r\n";
    t += "if a = 0\r\ngoto l" + n + "\r\nendif\r\n";
  }
  return t;
}

void BM_CompileLargeBrain(benchmark::State& state) {
  compile_repeatedly(state, large_brain(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_CompileLargeBrain)->Arg(100);

// One statement of n nested calls, with plain arguments (abs(abs(...1...)))
// or with an operation in every argument (abs(1+abs(1+...1...))). Past 1024
// calls the line needs more temporaries than there are and is refused; the
// figure is the time to compile or refuse it.
std::string nested_calls(int n, bool operations) {
  std::string t = "var x\r\nx=";
  for (int i = 0; i < n; ++i) t += operations ? "abs(1+" : "abs(";
  t += "1";
  t.append(static_cast<size_t>(n), ')');
  return t;
}

void BM_CompileNestedCalls(benchmark::State& state) {
  const std::string text = nested_calls(static_cast<int>(state.range(0)), state.range(1) != 0);
  std::vector<int32_t> stubs;
  code_memory_make_writable();
  generate_builtin_stubs(engine_builtin_table(), &stubs);
  BrainCompiler bc;
  compiler_start_build(bc, engine_builtin_table(), stubs);
  bool refused = false;
  for (auto _ : state) {
    bc.code.pos = 0;
    refused = !compile_brain_text(bc, text);
    benchmark::DoNotOptimize(bc.code.pos);
  }
  state.counters["source_bytes"] = static_cast<double>(text.size());
  state.counters["refused"] = refused ? 1 : 0;
  code_memory_make_executable();
}
BENCHMARK(BM_CompileNestedCalls)
    ->ArgsProduct({{500, 1000, 2000, 8000}, {0, 1}})
    ->ArgNames({"calls", "operations"})
    ->Unit(benchmark::kMillisecond);

void BM_BuildProject(benchmark::State& state) {
  const int elements = static_cast<int>(state.range(0));
  std::vector<std::string> texts;
  std::vector<BrainBuildElement> list;
  for (int i = 0; i < elements; ++i) {
    texts.push_back(typical_brain(i));
    list.push_back({"e" + std::to_string(i), std::to_string(i)});
  }
  BrainBuildOptions options;
  options.table = engine_builtin_table();
  options.read = [&texts](const std::string& path, std::string* bytes) {
    *bytes = texts[std::stoul(path)];
    return true;
  };
  int32_t pool_mark = arena().string_pool_used;
  for (auto _ : state) {
    arena().string_pool_used = pool_mark;
    BrainBuildResult r = build_all_brains(list, options);
    if (!r.message_boxes.empty()) state.SkipWithError(r.message_boxes[0].c_str());
    benchmark::DoNotOptimize(r.code_bytes);
  }
  state.SetItemsProcessed(state.iterations() * elements);
}
BENCHMARK(BM_BuildProject)->Arg(16)->Arg(64);

void BM_RunCompiledBrain(benchmark::State& state) {
  std::string text = "var x\r\nvar y\r\nx=x+1\r\nif x>1000\r\nx=0\r\nendif\r\ny=[x*3-7]/[x or 1]+x xor 255";
  std::vector<BrainBuildElement> list = {{"run", "r"}};
  BrainBuildOptions options;
  options.table = engine_builtin_table();
  options.read = [&text](const std::string&, std::string* bytes) {
    *bytes = text;
    return true;
  };
  build_all_brains(list, options);
  ElementRecord& e = arena().elements[0];
  for (auto _ : state) benchmark::DoNotOptimize(brain_call(e.brain_entry, &e));
}
BENCHMARK(BM_RunCompiledBrain);

// A brain that loops: per run, 100 backward jumps and 100 subroutine calls
// around a little arithmetic.
void BM_RunLoopingBrain(benchmark::State& state) {
  std::string text = "var i\r\nvar s\r\ni=0\r\nloop:\r\ngosub add\r\ni=i+1\r\nif i<100\r\ngoto loop\r\nendif\r\n"
                     "return\r\nadd:\r\ns=s+i*3\r\nreturn";
  std::vector<BrainBuildElement> list = {{"loop", "l"}};
  BrainBuildOptions options;
  options.read = [&text](const std::string&, std::string* bytes) {
    *bytes = text;
    return true;
  };
  BrainBuildResult built = build_all_brains(list, options);
  if (!built.message_boxes.empty()) {
    state.SkipWithError(built.message_boxes[0].c_str());
    return;
  }
  ElementRecord& e = arena().elements[0];
  for (auto _ : state) benchmark::DoNotOptimize(brain_call(e.brain_entry, &e));
  state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_RunLoopingBrain);

}  // namespace
}  // namespace vexor
