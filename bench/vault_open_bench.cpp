// Opening a vault of 10,000 notes into the application record, with its index file warm in the
// configuration home (target: 300 ms or less) and with none (the tree is read; the notes are
// read on a worker, not timed); rescanning the open vault; and the links panel of a note with
// 500 backlinks, built afresh and rebuilt with 20 long unsaved tabs open.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/notes/documents/note_tabs.h"
#include "app/panels/links_panel.h"
#include "app/process/record/app.h"
#include "app/vaults/opening/open_vault.h"
#include "app/vaults/opening/vault_target.h"
#include "app/process/vault/index_copy.h"
#include "app/process/vault/rescan.h"
#include "bench/bench_vault.h"
#include "bench/opened_vault.h"
#include "core/vault/state_writer.h"

namespace {
namespace vault_open_bench {

using namespace tavrik;

constexpr int kNotes = 10'000;
constexpr int kBacklinks = 500;

struct Vault : BenchVault {
    Vault() : BenchVault("open-bench") {
        write_notes(kNotes, 40, "folder", [](std::ofstream& out, int i) {
            out << "# Note " << i << "\n\nA paragraph that links [[Note " << (i + 1) % kNotes << "]]"
                << (i < kBacklinks ? " and [[Hub]]" : "") << " and #topic" << i % 50 << ".\n";
        });
        std::ofstream(folder / "Hub.md") << "# Hub\n\nThe hub of it all.\n";
    }
};

Vault& vault() {
    static Vault v;
    return v;
}

std::unique_ptr<App> fresh_app() {
    auto app = std::make_unique<App>();
    app->device_id = "bench";
    app->recycle_bin = std::make_shared<RecordingRecycleBin>();
    return app;
}

// The bench vault opened and scanned, its search corpus built.
std::unique_ptr<App> app_with_corpus(const Vault& v) {
    auto app = fresh_app();
    app->persists = false;
    open_vault_and_scan(*app, v.folder);
    app->search.build(*app->fs, app->tree);
    app->corpus_ready = true;
    return app;
}

void BM_OpenVaultWarmIndex(benchmark::State& state) {
    Vault& v = vault();
    {
        auto app = fresh_app();
        open_vault_and_scan(*app, v.folder);
        wait_for_state_writes();
    }
    for (auto _ : state) {
        auto app = fresh_app();
        app->persists = false;
        open_vault_target(*app, v.folder, 0);
        benchmark::DoNotOptimize(app->index.entries.size());
    }
}
BENCHMARK(BM_OpenVaultWarmIndex)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_OpenVaultNoIndex(benchmark::State& state) {
    Vault& v = vault();
    for (auto _ : state) {
        state.PauseTiming();
        if (std::optional<std::filesystem::path> file = index_file_path(v.folder)) std::filesystem::remove(*file);
        auto app = fresh_app();
        app->persists = false;
        state.ResumeTiming();
        open_vault_target(*app, v.folder, 0);
        benchmark::DoNotOptimize(app->index.entries.size());
    }
}
BENCHMARK(BM_OpenVaultNoIndex)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RescanVault(benchmark::State& state) {
    Vault& v = vault();
    auto app = fresh_app();
    app->persists = false;
    open_vault_and_scan(*app, v.folder);
    for (auto _ : state) rescan_vault(*app, std::nullopt, std::nullopt, 0);
}
BENCHMARK(BM_RescanVault)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_LinksPanel500Backlinks(benchmark::State& state) {
    Vault& v = vault();
    auto app = app_with_corpus(v);
    open_document(*app, v.folder / "Hub.md", true, {}, 0);
    for (auto _ : state) {
        app->vault_state.links_panel = {};
        refresh_links_panel(*app, 0);
        benchmark::DoNotOptimize(app->vault_state.links_panel.backlinks.size());
    }
    if (app->vault_state.links_panel.backlinks.size() != kBacklinks) state.SkipWithError("wrong backlink count");
}
BENCHMARK(BM_LinksPanel500Backlinks)->Unit(benchmark::kMillisecond)->Iterations(5);

// The backlinks rebuilt (as after each rescan) while 20 tabs of 200 KB each are open, unsaved,
// their texts unchanged since the last rebuild.
void BM_LinksPanelRebuildWith20LongTabs(benchmark::State& state) {
    Vault& v = vault();
    auto app = app_with_corpus(v);
    std::string long_text;
    while (long_text.size() < 200'000) long_text += "A line of a long note that links [[Hub]] and [[Note 7]].\n";
    for (int i = 0; i < 20; ++i) {
        open_document(*app, v.folder / ("folder " + std::to_string(i)) / ("Note " + std::to_string(i) + ".md"), true,
                      {}, 0);
        Document& doc = app->notes.back().editor.doc;
        (void)doc.replace_range(CharIdx(0), doc.rope().len_chars(), long_text);
    }
    open_document(*app, v.folder / "Hub.md", true, {}, 0);
    const std::size_t hub = app->notes.size() - 1;
    refresh_links_panel(*app, hub);
    for (auto _ : state) {
        app->vault_state.links_panel.backlinks_stale = true;
        refresh_links_panel(*app, hub);
        benchmark::DoNotOptimize(app->vault_state.links_panel.backlinks.size());
    }
    if (app->vault_state.links_panel.backlinks.size() != kBacklinks) state.SkipWithError("wrong backlink count");
}
BENCHMARK(BM_LinksPanelRebuildWith20LongTabs)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace vault_open_bench
}  // namespace
