// Boards and drawings changed by plugin scripts: a card added to a closed 5,000-card board and
// to the same board open in a tab (target: 20 ms or less, as it stalls a frame), and a
// 20,000-element drawing written whole. Also the plugins' looks put in place again with 30
// plugins installed and nothing changed, as every install, removal and reload does.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/frame/plugin_bridge/board_asks.h"
#include "app/frame/plugin_bridge/drawing_asks.h"
#include "app/frame/stages/update.h"
#include "app/launch/startup/app_new.h"
#include "app/notes/documents/note_tabs.h"
#include "app/plugins/plugin_lifecycle.h"
#include "app/plugins/plugin_table.h"
#include "bench/bench_vault.h"
#include "ui/kit/harness/harness.h"

namespace {
namespace plugin_docs_bench {

using namespace tavrik;

constexpr int kCards = 5'000;
constexpr int kElements = 20'000;

void write_board(const std::filesystem::path& path) {
    std::ofstream out(path, std::ios::binary);
    out << R"({"nodes":[)";
    for (int i = 0; i < kCards; ++i)
        out << (i ? "," : "") << R"({"id":"c)" << i << R"(","type":"text","text":"Card )" << i << R"(","x":)"
            << (i % 100) * 300 << R"(,"y":)" << (i / 100) * 200 << R"(,"width":260,"height":140})";
    out << R"(],"edges":[]})";
}

std::string many_elements() {
    std::string text = R"({"elements":[)";
    for (int i = 0; i < kElements; ++i)
        text += std::string(i ? "," : "") + R"({"type":"rectangle","x":)" + std::to_string(i % 200 * 30) + R"(,"y":)" +
                std::to_string(i / 200 * 30) + R"(,"width":20,"height":20})";
    return text + "]}";
}

struct Fixture {
    BenchVault vault{"plugin-docs-bench"};
    Harness h{HarnessOptions{.screen_size = {1180, 760}}};
    std::unique_ptr<App> app;
    Fixture() {
        write_board(vault.folder / "Big.canvas");
        RunOptions options;
        options.vault = vault.folder;
        app = make_app(h.gui(), options);
    }
};

void BM_CardAddedToAClosedBoard(benchmark::State& state) {
    Fixture f;
    const std::filesystem::path board = f.vault.folder / "Big.canvas";
    for (auto _ : state) {
        state.PauseTiming();
        write_board(board);
        state.ResumeTiming();
        benchmark::DoNotOptimize(handle_board_ask(*f.app, "bench", board, script::board_change::AddCard{R"({"text":"new"})"}));
    }
}
BENCHMARK(BM_CardAddedToAClosedBoard)->Unit(benchmark::kMillisecond);

void BM_CardAddedToAnOpenBoard(benchmark::State& state) {
    Fixture f;
    const std::filesystem::path board = f.vault.folder / "Big.canvas";
    open_vault_file(*f.app, board, 0.0);
    for (auto _ : state)
        benchmark::DoNotOptimize(handle_board_ask(*f.app, "bench", board, script::board_change::AddCard{R"({"text":"new"})"}));
}
BENCHMARK(BM_CardAddedToAnOpenBoard)->Unit(benchmark::kMillisecond);

void BM_DrawingOf20000ElementsWritten(benchmark::State& state) {
    Fixture f;
    const std::filesystem::path drawing = f.vault.folder / "Big.excalidraw";
    const std::string text = many_elements();
    for (auto _ : state) {
        Result<ScriptDrawing> content = drawing_from_script(text);
        benchmark::DoNotOptimize(write_drawing_for_plugin(*f.app, "bench", drawing, std::move(*content)));
    }
}
BENCHMARK(BM_DrawingOf20000ElementsWritten)->Unit(benchmark::kMillisecond);

void BM_LooksOfThirtyPluginsAppliedUnchanged(benchmark::State& state) {
    BenchVault vault{"plugin-looks-bench"};
    App app;
    PluginTable& table = plugin_table(app);
    for (int i = 0; i < 30; ++i) {
        PluginManifest manifest;
        manifest.id = "bench.looks" + std::to_string(i);
        manifest.name = "Looks " + std::to_string(i);
        manifest.math.macros = {{"RR", "\\mathbb{R}"}, {"pair", "\\langle #1, #2 \\rangle"}};
        manifest.spelling.words = {"tavrik", "plugin" + std::to_string(i)};
        const std::filesystem::path folder = vault.folder / manifest.id;
        std::filesystem::create_directories(folder);
        table.installed_plugins.push_back(InstalledPlugin{folder, manifest, {}, {}, {}});
    }
    apply_plugin_looks(app);  // the first run installs; the measured ones find nothing changed
    for (auto _ : state) apply_plugin_looks(app);
}
BENCHMARK(BM_LooksOfThirtyPluginsAppliedUnchanged)->Unit(benchmark::kMillisecond);

}  // namespace plugin_docs_bench
}  // namespace
