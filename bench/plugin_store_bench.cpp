// Reading and writing a 1 MiB plugin store: the store's size is measured on its text at
// every script write, so both run per write (goal: 20 ms together).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "plugin/store_file.h"
#include "plugin/toml/parser.h"

using namespace tavrik;

namespace {
namespace plugin_store_bench {

// Settings, flat entries, nested objects, lists of tables and mixed lists, to 1 MiB of text.
Store megabyte_store() {
    Store s;
    s.version = "2.4.1";
    for (int i = 0; i < 50; ++i) s.secrets.insert("account.service" + std::to_string(i));
    for (int i = 0; i < 200; ++i) s.settings["setting_" + std::to_string(i)] = Value("value \"" + std::to_string(i) + "\"");
    // The text's size is taken every 100 entries, so building stays linear.
    for (int i = 0; i % 100 != 0 || store_text(s)->size() < 1024 * 1024; ++i) {
        std::string k = "entry." + std::to_string(i);
        ValueList rows;
        for (int r = 0; r < 20; ++r)
            rows.push_back(Value(ValueMap{{"id", Value(r)}, {"title", Value("Row é " + std::to_string(r))}, {"done", Value(r % 2 == 0)}}));
        ValueList mixed{Value(1.5), Value("text\twith\ttabs"), Value(ValueMap{{"x", Value(i)}})};
        s.data[k] = Value(ValueMap{{"rows", Value(std::move(rows))},
                                   {"mixed", Value(std::move(mixed))},
                                   {"meta", Value(ValueMap{{"count", Value(i)}, {"ratio", Value(i / 3.0)}})}});
    }
    return s;
}

void BM_ParseMegabyteStore(benchmark::State& state) {
    std::string text = *store_text(megabyte_store());
    for (auto _ : state) {
        auto store = parse_store(text);
        if (!store) state.SkipWithError("refused");
        benchmark::DoNotOptimize(store);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ParseMegabyteStore)->Unit(benchmark::kMillisecond);

void BM_WriteMegabyteStore(benchmark::State& state) {
    Store store = megabyte_store();
    for (auto _ : state) {
        auto text = store_text(store);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_WriteMegabyteStore)->Unit(benchmark::kMillisecond);

// The TOML document alone, the larger share of parse_store. TAVRIK_BENCH_KEEP names a folder
// that gets the document as megabyte-store.toml, for scripts/bench-report's tomllib reference.
void BM_TomlDocumentOfMegabyteStore(benchmark::State& state) {
    std::string text = *store_text(megabyte_store());
    if (const char* keep = std::getenv("TAVRIK_BENCH_KEEP"))
        std::ofstream(std::filesystem::path(keep) / "megabyte-store.toml", std::ios::binary) << text;
    for (auto _ : state) {
        auto doc = toml::parse_toml(text);
        benchmark::DoNotOptimize(doc);
    }
}
BENCHMARK(BM_TomlDocumentOfMegabyteStore)->Unit(benchmark::kMillisecond);

}  // namespace plugin_store_bench
}  // namespace

