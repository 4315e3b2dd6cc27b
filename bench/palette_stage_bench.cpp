// The palette at 1,000,000 notes as the window runs it: the palette stage over the vault's tree
// (a million notes in twenty thousand folders, made in memory, each in the index without tags
// or looks), drawn headless, in a process whose heap is set up as the window's is. The tree
// changed since the palette last listed it (the list from before stands in until the new one
// is made); the palette is opened, the first key typed, and frames drawn until its notes are
// listed and every one is scored, then the palette is closed. The figure is the longest of
// those frames, the closing one among them, in the UI thread's CPU time (goal: 8 ms or less).
// Counters: the frames it spread over, and the heap the palette holds for its list, in MB.
#include <benchmark/benchmark.h>
#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <memory>
#include <string>

#include "app/frame/regions/palette_stage.h"
#include "app/frame/regions/regions_state.h"
#include "app/process/counting_allocator.h"
#include "app/process/record/app.h"
#include "core/vault/vault_index.h"
#include "shared/alloc_counts.h"
#include "ui/kit/fonts/font_face.h"
#include "ui/kit/harness/harness.h"
#include "ui/kit/theme/theme.h"

namespace {
namespace palette_stage_bench {

using namespace tavrik;

std::unique_ptr<App> million_note_app() {
    auto app = std::make_unique<App>();
    app->vault_path = "/vault";
    const char* words[] = {"meeting", "plan", "draft", "review", "journal", "ideas", "Überblick", "reading"};
    constexpr int kFolders = 20'000, kNotes = 1'000'000;
    app->tree.nodes.reserve(kFolders);
    for (int f = 0; f < kFolders; ++f) {
        VaultTreeNode folder;
        folder.name = "folder " + std::to_string(f);
        folder.path = "/vault/" + folder.name;
        folder.children.emplace();
        folder.children->reserve(kNotes / kFolders);
        for (int i = f; i < kNotes; i += kFolders) {
            VaultTreeNode note;
            note.name = std::string(words[i % 8]) + " " + std::to_string(i);
            note.path = folder.path / (note.name + ".md");
            index_insert(app->index, note.path, NoteEntry{});
            folder.children->push_back(std::move(note));
        }
        app->tree.nodes.push_back(std::move(folder));
    }
    return app;
}

// The UI thread's CPU time in milliseconds: a frame's own cost, whatever else the machine runs.
double thread_ms() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

void BM_PaletteFirstKeyMillionNotes(benchmark::State& state) {
    install_counting_allocator();
    static const std::unique_ptr<App> app = million_note_app();
    Harness h({.screen_size = {1280, 800}});
    app->face = default_ui_face();
    app->theme = Theme::base_dark();
    auto frame = [&] {
        h.advance(1.0 / 60.0);
        const double start = thread_ms();
        h.frame([&] { run_palette_stage(*app, 0.0); });
        return thread_ms() - start;
    };
    double frames = 0, list_mb = 0;
    RegionsState& regions = regions_state(*app);
    for (auto _ : state) {
        // The tree changed since the palette last listed it.
        app->index_generation += 1;
        const std::uint64_t heap_before = live_bytes();
        open_palette(*app);
        double longest = frame();
        app->palette->query = "m";
        frames = 1;
        for (; frames < 10'000; ++frames) {
            longest = std::max(longest, frame());
            if (!regions.palette_listing && app->palette->results.valid && !app->palette->results.scoring) break;
        }
        // The first time round, before any list was made.
        list_mb = std::max(list_mb, static_cast<double>(live_bytes()) / 1e6 - static_cast<double>(heap_before) / 1e6);
        if (!regions.palette_notes || regions.palette_notes->size() != 1'000'000)
            state.SkipWithError("the palette never listed the million notes");
        // Closed: its scored notes go.
        h.advance(1.0 / 60.0);
        const double start = thread_ms();
        h.frame([&] {
            app->palette.reset();
            run_palette_stage(*app, 0.0);
        });
        longest = std::max(longest, thread_ms() - start);
        state.SetIterationTime(longest / 1000.0);
    }
    state.counters["frames"] = frames;
    state.counters["list_MB"] = list_mb;
}
BENCHMARK(BM_PaletteFirstKeyMillionNotes)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace palette_stage_bench
}  // namespace
