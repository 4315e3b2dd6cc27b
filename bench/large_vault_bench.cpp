// Vaults of 1,000, 10,000 and 100,000 generated notes (bench/large_vault.h): building the
// application record and opening the vault with its start-up index warm, plus the first frame
// (goal: 250 ms or less for 100,000 notes; the time per note at each size within 2x of the
// others); the heap the counting allocator holds and the resident size once settled (goal: a
// heap of 250 MB or less for 100,000 notes); and the frames that must not grow with the vault:
// an idle frame, a palette query and a full-text search, at 10,000 and 100,000 notes.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "app/frame/regions/palette_stage.h"
#include "app/frame/stages/update.h"
#include "app/launch/startup/app_new.h"
#include "app/process/counting_allocator.h"
#include "app/process/vault/startup_index.h"
#include "bench/large_vault.h"
#include "core/search/search_query.h"
#include "shared/alloc_counts.h"
#include "ui/kit/harness/harness.h"

namespace {
namespace large_vault_bench {

using namespace tavrik;

LargeVault& vault_of(int notes) {
    static std::map<int, std::unique_ptr<LargeVault>> made;
    std::unique_ptr<LargeVault>& v = made[notes];
    if (!v) v = std::make_unique<LargeVault>(notes);
    return *v;
}

StartupIndex warm_index(const LargeVault& v) {
    reset_startup_index_for_tests();
    startup_index_job(v.folder);
    return *take_startup_index(v.folder);
}

void run_frame(Harness& h, App& app) {
    WindowFrame frame;
    frame.facts.focused = true;
    frame.facts.inner_size = ImVec2(1180, 760);
    frame.facts.on_monitor = true;
    h.frame([&] { update(app, h.gui(), frame); });
}

// The resident size in bytes, from /proc/self/status.
double resident_bytes() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr) * 1024.0;
    }
    return 0;
}

// An open vault whose scan and search corpus have landed, as a person sees it once settled.
struct Settled {
    Harness h{HarnessOptions{.screen_size = {1180, 760}}};
    std::unique_ptr<App> app;

    explicit Settled(LargeVault& v) {
        store_startup_index(warm_index(v));
        RunOptions options;
        options.vault = v.folder;
        app = make_app(h.gui(), options);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        for (int i = 0; std::chrono::steady_clock::now() < until; ++i) {
            h.advance(0.1);
            run_frame(h, *app);
            if (i > 3 && !app->scan_rx && app->corpus_ready) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        for (int i = 0; i < 3; ++i) {
            h.advance(0.5);
            run_frame(h, *app);
        }
    }
};

void per_note(benchmark::State& state, int notes) {
    state.counters["per_note"] = benchmark::Counter(static_cast<double>(notes),
                                                    benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
}

void BM_BuildAndOpenWarm(benchmark::State& state) {
    install_counting_allocator();
    const int notes = static_cast<int>(state.range(0));
    LargeVault& v = vault_of(notes);
    const StartupIndex warm = warm_index(v);
    RunOptions options;
    options.vault = v.folder;
    for (auto _ : state) {
        state.PauseTiming();
        reset_startup_index_for_tests();
        store_startup_index(warm);
        auto h = std::make_unique<Harness>(HarnessOptions{.screen_size = {1180, 760}});
        state.ResumeTiming();
        std::unique_ptr<App> app = make_app(h->gui(), options);
        run_frame(*h, *app);
        state.PauseTiming();
        app.reset();
        h.reset();
        state.ResumeTiming();
    }
    per_note(state, notes);
}
BENCHMARK(BM_BuildAndOpenWarm)->Arg(1'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)
    ->Iterations(3)->UseRealTime();

void BM_SettledHeap(benchmark::State& state) {
    install_counting_allocator();
    const int notes = static_cast<int>(state.range(0));
    LargeVault& v = vault_of(notes);
    for (auto _ : state) {
        Settled s(v);
        state.counters["heap_MB"] = static_cast<double>(live_bytes()) / 1e6;
        state.counters["resident_MB"] = resident_bytes() / 1e6;
    }
}
BENCHMARK(BM_SettledHeap)->Arg(1)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(1)
    ->UseRealTime();

void BM_IdleFrame(benchmark::State& state) {
    install_counting_allocator();
    Settled s(vault_of(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        s.h.advance(0.5);
        run_frame(s.h, *s.app);
    }
}
BENCHMARK(BM_IdleFrame)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

void BM_PaletteQueryFrame(benchmark::State& state) {
    install_counting_allocator();
    Settled s(vault_of(static_cast<int>(state.range(0))));
    open_palette(*s.app);
    if (!s.app->palette) {
        state.SkipWithError("no palette");
        return;
    }
    const char* queries[] = {"note 4", "note 45"};
    int turn = 0;
    for (auto _ : state) {
        s.app->palette->query = queries[turn++ % 2];
        s.h.advance(0.05);
        run_frame(s.h, *s.app);
    }
}
BENCHMARK(BM_PaletteQueryFrame)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

void BM_FullTextSearch(benchmark::State& state) {
    install_counting_allocator();
    Settled s(vault_of(static_cast<int>(state.range(0))));
    const std::optional<std::string> root = s.app->vault_path->string();
    std::size_t hits = 0;
    for (auto _ : state) {
        SearchResults found = search_vault(s.app->search, root, "lantern42 ferry", 50, &s.app->index);
        hits = found.size();
        benchmark::DoNotOptimize(hits);
    }
    if (hits == 0) state.SkipWithError("the search found nothing");
}
BENCHMARK(BM_FullTextSearch)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace large_vault_bench
}  // namespace
