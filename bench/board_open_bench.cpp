// Opening a board of 100,000 stacked groups (about 12 MB) from a vault: the frame that opens its
// tab, which reads and parses nothing (range 0); the frame that puts the board a worker made into
// that tab (1); and the worker's read and parse, once done in the opening frame (2).
#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>

#include "app/notes/documents/board_loads.h"
#include "app/notes/documents/board_saves.h"
#include "app/notes/documents/note_tabs.h"
#include "app/process/area_state/board_tab_editor.h"
#include "app/process/record/app.h"
#include "bench/bench_vault.h"
#include "core/board/canvas_write.h"
#include "core/vault/text_file.h"
#include "fs/disk_fs.h"

namespace {
namespace board_open_bench {

using namespace tavrik;

struct Vault : BenchVault {
    std::filesystem::path board;
    Vault() : BenchVault("board-open-bench") {
        Board stack;
        for (int i = 0; i < 100000; ++i) {
            BoardNode n;
            const std::string number = std::to_string(i);
            n.id = std::string("g").append(number);
            n.kind = GroupCard{std::string("Group ").append(number)};
            n.width = n.height = 400.0f;
            stack.nodes.push_back(std::move(n));
        }
        board = folder / "Stack.canvas";
        std::ofstream(board, std::ios::binary) << write_canvas(stack);
    }
};

Vault& vault() {
    static Vault v;
    return v;
}

std::unique_ptr<App> vault_app() {
    auto app = std::make_unique<App>();
    app->device_id = "bench";
    app->persists = false;
    app->vault_path = vault().folder;
    app->fs = std::make_shared<DiskFs>(vault().folder);
    return app;
}

void wait_for_load(App& app) {
    const std::shared_ptr<BoardLoadJob> job = app.boards.at(0).loading;
    if (!job) return;
    std::unique_lock hold(job->lock);
    job->finished.wait_for(hold, std::chrono::minutes(1), [&] { return job->done; });
}

void BM_OpenLargeBoard(benchmark::State& state) {
    const std::filesystem::path& path = vault().board;
    std::unique_ptr<App> app = vault_app();
    for (auto _ : state) {
        if (state.range(0) == 2) {
            FsResult<std::string> text = read_text(*app->fs, "Stack.canvas");
            benchmark::DoNotOptimize(open_board_editor(*text, 1));
            continue;
        }
        if (state.range(0) == 0) {
            open_document(*app, path, true, {}, 0);
            state.PauseTiming();
        } else {
            state.PauseTiming();
            open_document(*app, path, true, {}, 0);
        }
        wait_for_load(*app);
        if (state.range(0) == 1) state.ResumeTiming();
        (void)autosave_boards_and_drawings(*app, 0);
        if (state.range(0) == 1) state.PauseTiming();
        const bool loaded = app->boards.size() == 1 && !app->boards[0].loading;
        if (loaded) close_tab(*app, app->boards[0].tab_id, 0);
        state.ResumeTiming();
        if (!loaded) {
            state.SkipWithError("the board didn't load");
            break;
        }
    }
}
BENCHMARK(BM_OpenLargeBoard)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace board_open_bench
}  // namespace
