// The script engine's speed: a loop summing 0..10^7, fib(27), 100,000 template-string appends
// and a join, 1,000,000 instructions of a tight loop (how long a runaway handler holds its
// thread), and compiling 2,000 lines. bench/script_reference/ holds the same programs for
// lua5.4 and python3.

#include <benchmark/benchmark.h>

#include <string>

#include "script/compiler.h"
#include "script/vm.h"

namespace {
namespace script_vm_bench {

using namespace tavrik::script;

struct Program {
    std::shared_ptr<Context> ctx = default_context();
    std::shared_ptr<const Unit> unit;
    explicit Program(const std::string& src) {
        CompileOutput out = compile(Source{"bench.rn", src, ""}, *ctx, nullptr);
        if (!out.unit) std::abort();
        unit = out.unit;
    }
};

void run_main(benchmark::State& state, const std::string& src, std::uint64_t budget, bool expect_ok = true) {
    Program p(src);
    for (auto _ : state) {
        LimitScope limits(Limits{budget, 256ull * 1024 * 1024});
        Vm vm(p.unit, p.ctx);
        CallResult r = vm.call(*vm.function("main"), {});
        if (r.ok != expect_ok) state.SkipWithError(describe(r.error).c_str());
        benchmark::DoNotOptimize(r.value);
    }
}

void SumLoop(benchmark::State& state) {
    run_main(state, "pub fn main() { let s = 0; for i in 0..10000000 { s += i; } s }", kUnlimited);
}
BENCHMARK(SumLoop)->Unit(benchmark::kMillisecond);

void Fib27(benchmark::State& state) {
    run_main(state, "fn fib(n) { if n < 2 { n } else { fib(n - 1) + fib(n - 2) } } pub fn main() { fib(27) }",
             kUnlimited);
}
BENCHMARK(Fib27)->Unit(benchmark::kMillisecond);

void TemplateAppends(benchmark::State& state) {
    run_main(state, "pub fn main() { let s = \"\"; for i in 0..100000 { s += `item ${i},`; } s.len() }", kUnlimited);
}
BENCHMARK(TemplateAppends)->Unit(benchmark::kMillisecond);

void Join(benchmark::State& state) {
    run_main(state,
             "pub fn main() { let parts = []; for i in 0..100000 { parts.push(`item ${i}`); } parts.join(\",\").len() }",
             kUnlimited);
}
BENCHMARK(Join)->Unit(benchmark::kMillisecond);

// A runaway handler: the budget of one call runs out.
void TightLoopMillionInstructions(benchmark::State& state) {
    run_main(state, "pub fn main() { let n = 0; loop { n += 1; } }", 1'000'000, false);
}
BENCHMARK(TightLoopMillionInstructions)->Unit(benchmark::kMillisecond);

std::string two_thousand_lines() {
    std::string src;
    for (int i = 0; i < 200; ++i) {
        std::string n = std::to_string(i);
        src += "fn step" + n + "(items, limit) {\n";
        src += "    let total = 0;\n";
        src += "    for item in items {\n";
        src += "        match item {\n";
        src += "            #{ kind: \"note\", size, .. } if size < limit => { total += size; }\n";
        src += "            [first, ..] => { total += first; }\n";
        src += "            _ => { total -= 1; }\n";
        src += "        }\n";
        src += "    }\n";
        src += "    `step " + n + ": ${total}`\n";
        src += "}\n";
    }
    return src;
}

void Compile2000Lines(benchmark::State& state) {
    std::string src = two_thousand_lines();
    auto ctx = default_context();
    for (auto _ : state) {
        CompileOutput out = compile(Source{"big.rn", src, ""}, *ctx, nullptr);
        if (!out.unit) state.SkipWithError("it doesn't compile");
        benchmark::DoNotOptimize(out.unit);
    }
    state.counters["lines"] = 2200;
}
BENCHMARK(Compile2000Lines)->Unit(benchmark::kMillisecond);

}  // namespace script_vm_bench
}  // namespace
