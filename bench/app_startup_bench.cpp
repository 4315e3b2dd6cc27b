// The application shell: building the application record plus its first frame over a vault of
// 10,000 notes whose start-up index is ready (target: 300 ms or less), one idle frame of a
// settled window (target: 1 ms of CPU or less), the frame in which text first appears at a new
// size and weight (target: 8 ms of CPU), a zoom step's frame (target: 16 ms), and the counting
// allocator's cost per new and delete.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/process/counting_allocator.h"
#include "app/frame/stages/update.h"
#include "app/launch/startup/app_new.h"
#include "app/process/vault/startup_index.h"
#include "bench/bench_vault.h"
#include "ui/kit/harness/harness.h"
#include "ui/kit/text/galley_cache.h"
#include "ui/kit/text/galley_paint.h"

namespace {
namespace app_startup_bench {

using namespace tavrik;

constexpr int kNotes = 10'000;

struct Vault : BenchVault {
    Vault() : BenchVault("app-bench") {
        write_notes(kNotes, 40, "folder", [](std::ofstream& out, int i) {
            out << "---\ntags: [bench]\n---\n# Note " << i << "\n\nA paragraph that links [[Note " << (i + 1) % kNotes
                << "]] and #topic" << i % 50 << ".\n\n- one\n- two\n";
        });
    }
};

Vault& vault() {
    static Vault v;
    return v;
}

StartupIndex warm_index() {
    reset_startup_index_for_tests();
    startup_index_job(vault().folder);
    return *take_startup_index(vault().folder);
}

void run_frame(Harness& h, App& app) {
    WindowFrame frame;
    frame.facts.focused = true;
    frame.facts.inner_size = ImVec2(1180, 760);
    frame.facts.on_monitor = true;
    h.frame([&] { update(app, h.gui(), frame); });
}

void BM_AppNewAndFirstFrame(benchmark::State& state) {
    static const StartupIndex warm = warm_index();
    RunOptions options;
    options.vault = vault().folder;
    for (auto _ : state) {
        state.PauseTiming();
        reset_startup_index_for_tests();
        store_startup_index(warm);
        Harness h(HarnessOptions{.screen_size = {1180, 760}});
        state.ResumeTiming();
        std::unique_ptr<App> app = make_app(h.gui(), options);
        run_frame(h, *app);
        state.PauseTiming();
        app.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AppNewAndFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_IdleFrame(benchmark::State& state) {
    Harness h(HarnessOptions{.screen_size = {1180, 760}});
    RunOptions options;
    options.vault = vault().folder;
    std::unique_ptr<App> app = make_app(h.gui(), options);
    // A returning person's window: the welcome tour, whose slides animate text through sizes and
    // weights, stays closed (window_regions_bench times its frames).
    app->settings.welcome_seen = true;
    // Settled first, as a person's idle window is: the scan landed and the fonts the frames ask
    // for built, so the figure holds no start-up work of the workers or the atlas.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (int i = 0; std::chrono::steady_clock::now() < until; ++i) {
        h.advance(0.02);
        run_frame(h, *app);
        if (i > 3 && !app->scan_rx) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    for (int i = 0; i < 20; ++i) {
        h.advance(0.5);
        run_frame(h, *app);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // The mean holds the atlas rebuilds that text first shown in a new size or weight costs;
    // the median is the frame that repeats.
    std::vector<double> frame_us;
    const std::uint64_t generation_before = h.fonts().generation();
    for (auto _ : state) {
        h.advance(0.5);
        const auto started = std::chrono::steady_clock::now();
        run_frame(h, *app);
        frame_us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - started).count());
    }
    std::sort(frame_us.begin(), frame_us.end());
    if (!frame_us.empty()) state.counters["median_us"] = frame_us[frame_us.size() / 2];
    // A settled window draws nothing new: any rebuild of the font atlas here is a fault.
    state.counters["atlas_rebuilds"] = static_cast<double>(h.fonts().generation() - generation_before);
}
BENCHMARK(BM_IdleFrame)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

// A returning person's window over the vault, its workers and fonts settled.
std::unique_ptr<App> settled_app(Harness& h) {
    RunOptions options;
    options.vault = vault().folder;
    std::unique_ptr<App> app = make_app(h.gui(), options);
    app->settings.welcome_seen = true;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (int i = 0; std::chrono::steady_clock::now() < until; ++i) {
        h.advance(0.02);
        run_frame(h, *app);
        if (i > 3 && !app->scan_rx) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    for (int i = 0; i < 5; ++i) {
        h.advance(0.5);
        run_frame(h, *app);
    }
    return app;
}

// Each frame shows a line at a size and weight no frame showed before.
void BM_NewTextSizeFrame(benchmark::State& state) {
    Harness h(HarnessOptions{.screen_size = {1180, 760}});
    std::unique_ptr<App> app = settled_app(h);
    int step = 0;
    for (auto _ : state) {
        h.advance(0.5);
        TextFormat f;
        f.size = 17.0f + static_cast<float>(step);
        f.weight = step % 2 ? 700.0f : 400.0f;
        f.family = std::string(step % 2 ? family_proportional_bold : family_proportional);
        ++step;
        WindowFrame frame;
        frame.facts.focused = true;
        frame.facts.inner_size = ImVec2(1180, 760);
        frame.facts.on_monitor = true;
        h.frame([&] {
            update(*app, h.gui(), frame);
            paint_galley(ImGui::GetForegroundDrawList(), ImVec2(40, 40),
                         layout_job(LayoutJob::simple("The quick brown fox jumps over the lazy dog 0123456789", f, 1000.0f)),
                         Color32::rgb(255, 255, 255));
        });
    }
}
BENCHMARK(BM_NewTextSizeFrame)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(40);

// Each frame is the first at a new zoom factor: every text of the window at a new size.
void BM_ZoomStepFrame(benchmark::State& state) {
    Harness h(HarnessOptions{.screen_size = {1180, 760}});
    std::unique_ptr<App> app = settled_app(h);
    int step = 0;
    for (auto _ : state) {
        h.advance(0.5);
        h.gui().set_zoom_factor(1.0f + 0.1f * static_cast<float>(++step));
        run_frame(h, *app);
    }
}
BENCHMARK(BM_ZoomStepFrame)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(40);

void BM_NewDelete(benchmark::State& state) {
    install_counting_allocator();
    for (auto _ : state) {
        auto* p = new std::uint64_t[8];
        benchmark::DoNotOptimize(p);
        delete[] p;
    }
}
BENCHMARK(BM_NewDelete);

}  // namespace app_startup_bench
}  // namespace
