// The background scan of an open vault of 10,000 notes: the time until its result is taken in,
// and the UI thread's time per frame while it runs (target: 1 ms or less; the frame that takes
// the result in applies it and is reported apart). And the search panel's trigram prefilter
// over 10,000 entries.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>

#include "app/panels/tests/search_candidates.h"
#include "app/process/record/app.h"
#include "app/vaults/opening/vault_target.h"
#include "app/process/vault/switch_vault.h"
#include "core/search/search_index.h"
#include "core/vault/state_writer.h"
#include "shared/private_temp_dir.h"
#include "bench/opened_vault.h"

namespace {
namespace vault_scan_bench {

using namespace tavrik;
using Clock = std::chrono::steady_clock;

constexpr int kNotes = 10'000;

struct Vault {
    std::filesystem::path root;
    std::filesystem::path folder;

    Vault() {
        root = private_temp_dir("tavrik-scan-bench").value();
        folder = root / "vault";
        ::setenv("HOME", (root / "home").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
        ::unsetenv("APPDATA");
        for (int i = 0; i < kNotes; ++i) {
            std::filesystem::path dir = folder / ("folder " + std::to_string(i % 40));
            std::filesystem::create_directories(dir);
            std::ofstream(dir / ("Note " + std::to_string(i) + ".md"))
                << "# Note " << i << "\n\nA paragraph that links [[Note " << (i + 1) % kNotes << "]] and #topic"
                << i % 50 << ".\n";
        }
    }
    ~Vault() {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
};

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void BM_BackgroundScan(benchmark::State& state) {
    static Vault v;
    App app;
    app.persists = false;
    app.device_id = "bench";
    app.recycle_bin = std::make_shared<RecordingRecycleBin>();
    open_vault_and_scan(app, v.folder);
    double worst_frame = 0.0, worst_start = 0.0, taken_in = 0.0, frames = 0.0;
    for (auto _ : state) {
        app.last_scan_at.reset();
        const Clock::time_point start = Clock::now();
        if (!spawn_vault_scan(app)) {
            state.SkipWithError("no scan started");
            return;
        }
        // Starting copies the index's stamps on the UI thread: reported apart from the polling frames.
        worst_start = std::max(worst_start, ms(Clock::now() - start));
        // Frames at about 60 a second until the result is in.
        while (app.scan_rx) {
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
            const Clock::time_point frame = Clock::now();
            const bool pending = app.scan_rx.has_value();
            take_scan_result(app, 0);
            const double took = ms(Clock::now() - frame);
            if (pending && app.scan_rx) worst_frame = std::max(worst_frame, took);
            if (!app.scan_rx) taken_in = std::max(taken_in, took);
            frames += 1;
        }
    }
    state.counters["ui_ms_per_frame_max"] = worst_frame;
    state.counters["take_in_ms_max"] = taken_in;
    state.counters["start_ms_max"] = worst_start;
    state.counters["frames"] = benchmark::Counter(frames, benchmark::Counter::kAvgIterations);
    if (app.index.entries.size() != kNotes) state.SkipWithError("wrong note count");
    wait_for_state_writes();
}
BENCHMARK(BM_BackgroundScan)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_TrigramPrefilter(benchmark::State& state) {
    static const SearchIndex search = [] {
        SearchIndex s;
        for (int i = 0; i < kNotes; ++i) {
            s.update_note("folder " + std::to_string(i % 40) + "/Note " + std::to_string(i) + ".md",
                          "# Note " + std::to_string(i) + "\n\nA paragraph that links [[Note " +
                              std::to_string((i + 1) % kNotes) + "]] and #topic" + std::to_string(i % 50) + ".\n",
                          false);
        }
        return s;
    }();
    std::size_t kept = 0;
    for (auto _ : state) {
        std::set<std::string> out;
        search_candidates(search, std::string_view("topic42"), out);
        kept = out.size();
        benchmark::DoNotOptimize(out);
    }
    state.counters["candidates"] = static_cast<double>(kept);
}
BENCHMARK(BM_TrigramPrefilter)->Unit(benchmark::kMillisecond);

}  // namespace vault_scan_bench
}  // namespace
