// A query over a generated 10,000-note vault with a warm index, beside ripgrep searching the
// same files for the same word. The ratio of the two is the figure to watch (goal: 10x). Both
// are timed by the clock: the query runs on several threads and ripgrep in its own process.

#include <benchmark/benchmark.h>

#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "core/search/search_index.h"
#include "core/search/text_store.h"
#include "core/search/search_run.h"
#include "core/vault/vault_scan.h"
#include "core/vault/vault_tree.h"
#include "fs/disk_fs.h"

namespace {
namespace search_query_bench {

using namespace tavrik;

constexpr int NOTES = 10000;

const char* const WORDS[] = {"project", "meeting", "garden",  "budget", "travel", "recipe",
                             "review",  "plan",    "design",  "market", "river",  "window",
                             "letter",  "pattern", "signal",  "forest", "engine", "harbor",
                             "summit",  "lantern", "orchard", "canvas", "voyage", "thunder"};

struct Vault {
    std::filesystem::path root;
    SearchIndex index;
    bool keep = false;

    Vault() {
        // TAVRIK_BENCH_KEEP names a folder that keeps the vault, for whole-process references.
        keep = std::getenv("TAVRIK_BENCH_KEEP") != nullptr;
        root = keep ? std::filesystem::path(std::getenv("TAVRIK_BENCH_KEEP")) / "search-vault"
                    : std::filesystem::temp_directory_path() /
                          ("search_bench_" + std::to_string(::getpid()));
        std::filesystem::remove_all(root);
        std::mt19937 rng(7);
        std::uniform_int_distribution<std::size_t> word(0, std::size(WORDS) - 1);
        for (int i = 0; i < NOTES; ++i) {
            const auto folder = root / ("f" + std::to_string(i % 50));
            std::filesystem::create_directories(folder);
            std::string text = "# Note " + std::to_string(i) + "\n\n";
            for (int line = 0; line < 30; ++line) {
                for (int w = 0; w < 12; ++w)
                    text += std::string(WORDS[word(rng)]) + (w == 11 ? "\n" : " ");
            }
            // A rare word in one note of 500.
            if (i % 500 == 0) text += "the quartzite sample\n";
            std::ofstream(folder / ("note " + std::to_string(i) + ".md")) << text;
        }
        DiskFs fs(root);
        // The texts kept as a folder vault's are in the window.
        if (auto store = TextStore::create(std::filesystem::temp_directory_path()))
            index.set_text_store(std::move(store).value());
        index.build(fs, read_vault_tree(fs));
    }
    ~Vault() {
        if (!keep) std::filesystem::remove_all(root);
    }
};

Vault& vault() {
    static Vault v;
    return v;
}

void BM_IndexQuery(benchmark::State& state, const char* query) {
    Vault& v = vault();
    for (auto _ : state) {
        v.index.store_cached_result(std::nullopt);  // no narrowing: every query starts afresh
        auto hits = search_vault(v.index, v.root.native(), query, 6);
        benchmark::DoNotOptimize(hits);
    }
    state.counters["threads"] = std::min(8u, logical_processors());
}

void BM_Ripgrep(benchmark::State& state, const char* word) {
    Vault& v = vault();
    const std::string cmd = "rg --ignore-case --count-matches --no-messages '" + std::string(word) +
                            "' '" + v.root.native() + "' > /dev/null";
    for (auto _ : state) {
        const int rc = std::system(cmd.c_str());
        benchmark::DoNotOptimize(rc);
    }
}

BENCHMARK_CAPTURE(BM_IndexQuery, rare_word, "quartzite")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Ripgrep, rare_word, "quartzite")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_IndexQuery, common_word, "lantern")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Ripgrep, common_word, "lantern")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace search_query_bench
}  // namespace

