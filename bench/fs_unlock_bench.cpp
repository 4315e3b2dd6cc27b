// Unlocking an encrypted vault with the parameters calibration picks on this computer
// (aimed at about 0.75 s), and sealing a vault of many small notes.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "fs/sealed_fs.h"

namespace {
namespace fs_unlock_bench {

const tavrik::KdfParams& calibrated() {
    static const tavrik::KdfParams params = tavrik::calibrate_kdf();
    return params;
}

void BM_DeriveCalibratedKey(benchmark::State& state) {
    const auto& params = calibrated();
    std::array<std::uint8_t, 16> salt{};
    for (auto _ : state) {
        auto key = tavrik::derive_vault_key("a passphrase", salt, params);
        if (!key) state.SkipWithError(key.error().c_str());
        benchmark::DoNotOptimize(key);
    }
    state.counters["memory_kib"] = params.memory_kib;
    state.counters["time_cost"] = params.time_cost;
    state.counters["lanes"] = params.lanes;
}
BENCHMARK(BM_DeriveCalibratedKey)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_SealVault(benchmark::State& state) {
    char tmpl[] = "/tmp/tavrik-bench-XXXXXX";
    std::filesystem::path dir = ::mkdtemp(tmpl);
    auto vault = tavrik::create_vault_file(dir / "v.tvault", "pw", {64, 1, 1, tavrik::kKdfArgon2id});
    tavrik::SealedFs fs(*vault);
    std::string note(2048, 'n');
    for (int i = 0; i < state.range(0); ++i) (void)fs.write("notes/" + std::to_string(i) + ".md", note);
    for (auto _ : state) {
        (void)fs.write("notes/0.md", note);
        auto r = fs.flush();
        if (!r) state.SkipWithError(r.error().c_str());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0) * 2048);
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SealVault)->Arg(100)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace fs_unlock_bench
}  // namespace
