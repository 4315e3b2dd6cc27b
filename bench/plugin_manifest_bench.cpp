// Reading a 1 MiB manifest, and checking 100,000 chained colours, choice options and
// settings that share one key: each of the checks stays linear.

#include <benchmark/benchmark.h>

#include <string>

#include "plugin/manifest/manifest_check.h"
#include "plugin/manifest_reader/raw_manifest.h"

using namespace tavrik;

namespace {
namespace plugin_manifest_bench {

const std::string kHead = "id = \"a.b\"\nname = \"N\"\nversion = \"1.0.0\"\nauthor = \"A\"\nlicense = \"MIT\"\nmain = \"m.rn\"\n";

std::string megabyte_manifest() {
    std::string text = kHead + "[spelling]\nwords = [\n";
    for (int i = 0; text.size() < 512 * 1024; ++i) text += "  \"word" + std::to_string(i) + "\", # a comment\n";
    text += "]\n";
    for (int i = 0; text.size() < 1024 * 1024; ++i)
        text += "[[settings]]\nkey = \"k" + std::to_string(i) + "\"\ntype = \"number\"\nlabel = \"Label\"\nmin = 0\nmax = 1e3\n";
    return text;
}

void BM_ReadMegabyteManifest(benchmark::State& state) {
    std::string text = megabyte_manifest();
    for (auto _ : state) {
        auto raw = read_raw_manifest(text);
        benchmark::DoNotOptimize(raw);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ReadMegabyteManifest)->Unit(benchmark::kMillisecond);

void BM_CheckChainedColors(benchmark::State& state) {
    // One circle of 100,001 colours, in the compact array form to stay under the size cap.
    std::string text = kHead + "colors = [\n";
    for (int i = 0; i < 100000; ++i)
        text += "[\"c" + std::to_string(i) + "\",\"C\",\"#000\",\"#fff\",\"c" + std::to_string(i + 1) + "\"],\n";
    text += "[\"c100000\",\"C\",\"#000\",\"#fff\",\"c0\"]]\n";
    for (auto _ : state) {
        auto result = check_manifest(text);
        if (std::get<std::vector<std::string>>(result).size() != 2) state.SkipWithError("unexpected problems");
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_CheckChainedColors)->Unit(benchmark::kMillisecond);

void BM_CheckOptions(benchmark::State& state) {
    std::string text = kHead + "[[settings]]\nkey = \"k\"\ntype = \"multichoice\"\nlabel = \"L\"\noptions = [";
    for (int i = 0; i < 100000; ++i) text += std::to_string(i) + ", ";
    text += "]\n";
    for (auto _ : state) {
        auto result = check_manifest(text);
        if (!std::holds_alternative<PluginManifest>(result)) state.SkipWithError("refused");
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_CheckOptions)->Unit(benchmark::kMillisecond);

void BM_CheckSameKeySettings(benchmark::State& state) {
    std::string text = kHead + "settings = [\n";
    for (int i = 0; i < 100000; ++i) text += "{key=\"k\",type=\"switch\",label=\"L\"},\n";
    text += "]\n";
    for (auto _ : state) {
        auto result = check_manifest(text);
        if (std::get<std::vector<std::string>>(result).size() != 99999) state.SkipWithError("unexpected problems");
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_CheckSameKeySettings)->Unit(benchmark::kMillisecond);

}  // namespace plugin_manifest_bench
}  // namespace
