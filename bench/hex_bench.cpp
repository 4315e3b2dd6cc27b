#include <benchmark/benchmark.h>

#include <random>

#include "shared/hex.h"

static void BM_HexRoundTrip(benchmark::State& state) {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(state.range(0)));
    std::mt19937 rng(1);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(rng());
    for (auto _ : state) {
        auto text = tavrik::hex_encode(bytes);
        benchmark::DoNotOptimize(tavrik::hex_decode(text));
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_HexRoundTrip)->Arg(64)->Arg(32768);
