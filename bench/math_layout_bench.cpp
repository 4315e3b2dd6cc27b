// One display formula laid out from its text, against the same formula answered from the size
// cache (what the editor pays for every formula it lays out after the first time), and the
// formula written as SVG.

#include <benchmark/benchmark.h>

#include "ui/views/math/formula.h"
#include "ui/views/math/math_renderer.h"

namespace {
namespace math_layout_bench {

constexpr std::string_view kFormula =
    "f(x) = \\sum_{k=0}^{\\infty} \\frac{x^k}{k!} + \\sqrt[3]{\\frac{a+b}{c}} - \\left( \\int_0^1 t^2\\,dt \\right)";

void FormulaLaidOut(benchmark::State& state) {
    for (auto _ : state) {
        auto laid = tavrik::math::layout_formula(kFormula, true, tavrik::math::FormulaColor{});
        benchmark::DoNotOptimize(laid);
    }
}
BENCHMARK(FormulaLaidOut);

void FormulaSizeFromCache(benchmark::State& state) {
    tavrik::math::FormulaCache cache;
    (void)tavrik::math::measure_formula(cache, kFormula, true);
    for (auto _ : state) {
        auto size = tavrik::math::measure_formula(cache, kFormula, true);
        benchmark::DoNotOptimize(size);
    }
}
BENCHMARK(FormulaSizeFromCache);

void FormulaToSvg(benchmark::State& state) {
    const auto display = tavrik::math::math_renderers()[0];
    for (auto _ : state) {
        auto svg = display->render(kFormula, tavrik::DiagramRequest{});
        benchmark::DoNotOptimize(svg);
    }
}
BENCHMARK(FormulaToSvg);

}  // namespace math_layout_bench
}  // namespace
