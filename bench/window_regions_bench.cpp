// The window's regions: one full frame over the demo vault with 20 open tabs (target: 4 ms of
// CPU or less), an idle frame (target: 1 ms or less), and the autosave stage over 100 open
// notes that wait for nothing (target: 0.05 ms or less). The idle frame is also counted on the
// UI thread alone, once start-up has settled (target: 1 ms or less). The vault is a returning
// user's: the welcome tour stays closed, except in the case that times frames of the tour playing
// at 60 frames a second (no target). Whole frames while a sidebar rename waits for the rescan
// over a million notes in 6 folders (target: 5 ms or less).
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <time.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/notes/documents/note_tabs.h"
#include "app/frame/stages/autosave_stage.h"
#include "app/frame/stages/update.h"
#include "app/process/record/app.h"
#include "app/launch/startup/app_new.h"
#include "app/process/vault/startup_index.h"
#include "core/vault/vault_tree.h"
#include "bench/bench_vault.h"
#include "bench/source_dir.h"
#include "ui/kit/harness/harness.h"

namespace {
namespace window_regions_bench {

using namespace tavrik;

struct Vault : BenchVault {
    explicit Vault(int notes) : BenchVault("regions-bench") {
        // The demo vault's notes, then plain ones up to the count.
        for (const char* demo : {"Welcome.md", "Ideas.md"}) {
            std::error_code ec;
            std::filesystem::copy_file(std::filesystem::path(tavrik::bench_source_dir()) / "app" / "launch" / "demo" / demo, folder / demo, ec);
        }
        write_notes(notes, 5, "Folder", [notes](std::ofstream& out, int i) {
            out << "# Note " << i << "\n\nA paragraph with **bold**, a [[Note " << (i + 1) % notes << "]] link and #tag"
                << i % 7 << ".\n\n- one\n- [ ] two\n\n```cpp\nint main() { return " << i << "; }\n```\n";
        });
    }
};

void run_frame(Harness& h, App& app) {
    WindowFrame frame;
    frame.facts.focused = true;
    frame.facts.inner_size = ImVec2(1180, 760);
    frame.facts.on_monitor = true;
    h.frame([&] { update(app, h.gui(), frame); });
}

std::unique_ptr<App> app_with_tabs(Harness& h, const Vault& v, int tabs, bool welcome_tour = false) {
    RunOptions options;
    options.vault = v.folder;
    std::unique_ptr<App> app = make_app(h.gui(), options);
    app->settings.welcome_seen = !welcome_tour;
    for (int i = 0; i < tabs; ++i) {
        const std::filesystem::path note = v.folder / ("Folder " + std::to_string(i % 5)) / ("Note " + std::to_string(i) + ".md");
        open_document(*app, note, true, OpenOptions{}, 0.0);
    }
    for (int i = 0; i < 3; ++i) run_frame(h, *app);
    return app;
}

void BM_FullFrameTwentyTabs(benchmark::State& state) {
    static Vault v(40);
    Harness h(HarnessOptions{.screen_size = {1180, 760}});
    std::unique_ptr<App> app = app_with_tabs(h, v, 20);
    int i = 0;
    for (auto _ : state) {
        // Typing keeps the frame busy: the note's text changes every frame.
        Document& doc = app->notes[*app->current_note].editor.doc;
        (void)doc.replace_range(doc.len_chars(), doc.len_chars(), (i++ % 2) ? "a" : " ");
        h.advance(0.016);
        run_frame(h, *app);
    }
}
BENCHMARK(BM_FullFrameTwentyTabs)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

void BM_IdleFrame(benchmark::State& state) {
    static Vault v(40);
    Harness h(HarnessOptions{.screen_size = {1180, 760}});
    std::unique_ptr<App> app = app_with_tabs(h, v, 20);
    for (auto _ : state) {
        h.advance(0.5);
        run_frame(h, *app);
    }
}
BENCHMARK(BM_IdleFrame)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

double thread_cpu_seconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Only the UI thread's own CPU time: workers, the highlighter and the writers do not count.
void BM_IdleFrameUiThread(benchmark::State& state) {
    static Vault v(40);
    Harness h(HarnessOptions{.screen_size = {1180, 760}});
    std::unique_ptr<App> app = app_with_tabs(h, v, 20);
    // A minute of frames first: the scan, the index and the first-frame reports are behind.
    for (int i = 0; i < 120; ++i) {
        h.advance(0.5);
        run_frame(h, *app);
    }
    for (auto _ : state) {
        h.advance(0.5);
        const double start = thread_cpu_seconds();
        run_frame(h, *app);
        state.SetIterationTime(thread_cpu_seconds() - start);
    }
}
BENCHMARK(BM_IdleFrameUiThread)->Unit(benchmark::kMicrosecond)->UseManualTime();

// The welcome tour's slides playing over the vault: their animations change sizes and weights
// of text from frame to frame.
void BM_WelcomeTourFrameUiThread(benchmark::State& state) {
    static Vault v(40);
    Harness h(HarnessOptions{.screen_size = {1180, 760}});
    std::unique_ptr<App> app = app_with_tabs(h, v, 20, true);
    for (auto _ : state) {
        h.advance(1.0 / 60.0);
        const double start = thread_cpu_seconds();
        run_frame(h, *app);
        state.SetIterationTime(thread_cpu_seconds() - start);
    }
}
BENCHMARK(BM_WelcomeTourFrameUiThread)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(1200);

void BM_AutosaveStageHundredIdleNotes(benchmark::State& state) {
    static Vault v(100);
    Harness h(HarnessOptions{.screen_size = {1180, 760}});
    std::unique_ptr<App> app = app_with_tabs(h, v, 100);
    double now = 10.0;
    for (auto _ : state) {
        now += 0.016;
        benchmark::DoNotOptimize(run_autosave_stage(*app, now));
    }
}
BENCHMARK(BM_AutosaveStageHundredIdleNotes)->Unit(benchmark::kMicrosecond);

// Whole frames while a rename in the sidebar waits for the rescan to show it, over a tree of a
// million notes in 6 folders, the renamed note's folder open.
void BM_FrameWhileARenameWaitsMillionNotes(benchmark::State& state) {
    Harness h;
    Vault v(20);
    std::unique_ptr<App> app = app_with_tabs(h, v, 1);
    for (int i = 0; i < 3000 && app->scan_rx; ++i) {
        struct timespec pause {0, 1'000'000};
        nanosleep(&pause, nullptr);
        run_frame(h, *app);
    }
    std::vector<VaultTreeNode> nodes;
    for (int f = 0; f < 6; ++f) {
        const std::string name = "Big " + std::to_string(f);
        nodes.push_back({name, v.folder / name, std::vector<VaultTreeNode>{}});
    }
    for (int n = 0; n < 1'000'000; ++n) {
        VaultTreeNode& folder = nodes[static_cast<std::size_t>(n % 6)];
        const std::string name = "Note " + std::to_string(n);
        folder.children->push_back({name, folder.path / (name + ".md"), std::nullopt});
    }
    for (VaultTreeNode& folder : nodes) index_folder_note(folder);
    app->tree.nodes = std::move(nodes);
    note_tree_changed(app->tree);
    const std::filesystem::path from = v.folder / "Big 3" / "Note 500001.md";
    app->sidebar_reveals.push_back(from);
    app->sidebar_moves.emplace_back(from, v.folder / "Big 3" / "Renamed.md");
    run_frame(h, *app);
    for (auto _ : state) run_frame(h, *app);
}
BENCHMARK(BM_FrameWhileARenameWaitsMillionNotes)->Unit(benchmark::kMillisecond);

}  // namespace window_regions_bench
}  // namespace
