// Boards of 10,000 cards: reading and writing the JSON Canvas file, and the undo point every
// change takes (a copy of all cards and arrows); the SVG export of 2,000 cards and one board
// editor frame of 500 cards and 500 curved arrows; frames over deep nests and stacks of groups and
// the cards a move of all of them takes along; the frames of a select-all, an undo and an
// autosave of 100,000 stacked groups.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/board/board_undo.h"
#include "core/board/canvas_read.h"
#include "core/board/card_index.h"
#include "core/board/canvas_write.h"
#include "core/board/move_set.h"
#include "editor/board/board_geometry.h"
#include "editor/board/board_keys.h"
#include "editor/board/board_svg.h"
#include "editor/board/board_ui.h"
#include "editor/layout/line_figures.h"
#include "fs/mem_fs.h"
#include "ui/kit/harness/harness.h"
#include "ui/kit/theme/theme.h"

namespace {
namespace board_bench {

using namespace tavrik;

Board cards_board(int cards) {
    Board b;
    for (int i = 0; i < cards; ++i) {
        BoardNode n;
        n.id = "card" + std::to_string(i);
        n.kind = TextCard{"Card " + std::to_string(i) + " with a line of text about it"};
        n.x = static_cast<float>(i % 100) * 300;
        n.y = static_cast<float>(i / 100) * 200;
        if (i % 7 == 0) n.extra["styleAttributes"] = {{"shape", "pill"}};
        b.nodes.push_back(std::move(n));
    }
    for (int i = 1; i < cards; i += 2)
        b.edges.push_back(new_board_edge("card" + std::to_string(i - 1), {}, "card" + std::to_string(i), {}));
    return b;
}

void BM_ReadCanvas10000Cards(benchmark::State& state) {
    const std::string text = write_canvas(cards_board(10000));
    for (auto _ : state) {
        Result<Board> b = read_canvas(text);
        benchmark::DoNotOptimize(b);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadCanvas10000Cards)->Unit(benchmark::kMillisecond);

void BM_WriteCanvas10000Cards(benchmark::State& state) {
    const Board board = cards_board(10000);
    for (auto _ : state) benchmark::DoNotOptimize(write_canvas(board));
}
BENCHMARK(BM_WriteCanvas10000Cards)->Unit(benchmark::kMillisecond);

void BM_UndoPoint10000Cards(benchmark::State& state) {
    Board board = cards_board(10000);
    for (auto _ : state) {
        if (!board_undo_point(board, false)) state.SkipWithError("refused");
        if (board.undo.size() >= kMaxBoardUndo) board.undo.clear();
    }
}
BENCHMARK(BM_UndoPoint10000Cards)->Unit(benchmark::kMillisecond);

void BM_ExportSvg2000Cards(benchmark::State& state) {
    const Board board = cards_board(2000);
    const Theme theme = Theme::base_light();
    MemFs fs("/bench");
    for (auto _ : state) benchmark::DoNotOptimize(export_board_svg(board, theme, fs, std::nullopt, std::nullopt, {}));
}
BENCHMARK(BM_ExportSvg2000Cards)->Unit(benchmark::kMillisecond);

// Cards not being edited: the frame's own drawing, without card editors.
void BM_BoardFrame500Cards500Arrows(benchmark::State& state) {
    Board board = cards_board(1000);
    board.nodes.resize(500);
    board.edges.clear();
    for (int i = 0; i < 500; ++i)
        board.edges.push_back(new_board_edge("card" + std::to_string(i), {}, "card" + std::to_string((i * 7 + 3) % 500), {}));
    Harness harness(HarnessOptions{{1600, 1000}});
    Theme theme = Theme::base_light();
    note_layout::NoPictures pictures;
    BoardParams params;
    params.editor.theme = &theme;
    params.editor.fonts = &harness.fonts();
    params.editor.pictures = &pictures;
    BoardView view = new_board_view(std::move(board), 3);
    const ImRect rect(0, 0, 1600, 1000);
    // As the window's OpenGL renderer does: a draw list may pass 65,536 vertices.
    harness.frame([] { ImGui::GetIO().BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset; });
    for (auto _ : state) harness.frame([&] { benchmark::DoNotOptimize(board_ui(view, rect, params)); });
}
BENCHMARK(BM_BoardFrame500Cards500Arrows)->Unit(benchmark::kMillisecond);

// A board frame over a harness as the window's renderer draws, `pan` world units right of the
// last frame's camera at each step (0: idle).
struct BoardFrameRig {
    Harness harness{HarnessOptions{{1600, 1000}}};
    Theme theme = Theme::base_light();
    note_layout::NoPictures pictures;
    BoardParams params;
    BoardView view;
    const ImRect rect{0, 0, 1600, 1000};

    explicit BoardFrameRig(Board board) : view(new_board_view(std::move(board), 3)) {
        params.editor.theme = &theme;
        params.editor.fonts = &harness.fonts();
        params.editor.pictures = &pictures;
        harness.frame([] { ImGui::GetIO().BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset; });
        frame();
    }
    void frame() {
        harness.frame([&] { benchmark::DoNotOptimize(board_ui(view, rect, params)); });
    }
};

// 5,000 cards and 2,500 arrows at zoom 0.5, the camera moving 8 px a frame.
void BM_BoardFramePanning5000Cards(benchmark::State& state) {
    BoardFrameRig rig(cards_board(5000));
    rig.view.fitted = true;
    rig.view.zoom = 0.5f;
    rig.view.centre = {1500, 1000};
    rig.frame();
    for (auto _ : state) {
        rig.view.centre.x += 16.0f;
        rig.frame();
    }
}
BENCHMARK(BM_BoardFramePanning5000Cards)->Unit(benchmark::kMillisecond);

// 200,000 cards and 100,000 arrows fitted into view: idle, then panning.
void BM_BoardFrameManyCards(benchmark::State& state) {
    BoardFrameRig rig(cards_board(static_cast<int>(state.range(0))));
    const float pan = state.range(1) ? 40.0f / rig.view.zoom : 0.0f;
    for (auto _ : state) {
        rig.view.centre.x += pan;
        rig.frame();
    }
}
BENCHMARK(BM_BoardFrameManyCards)->Args({200000, 0})->Args({200000, 1})->Args({20000, 0})->Unit(benchmark::kMillisecond);

// 1,000 groups each inside the one before.
void BM_BoardFrame1000NestedGroups(benchmark::State& state) {
    Board board;
    for (int i = 0; i < 1000; ++i) {
        BoardNode n;
        n.id = "g" + std::to_string(i);
        n.kind = GroupCard{};
        n.x = n.y = static_cast<float>(i) * 20;
        n.width = n.height = static_cast<float>(1000 - i) * 40 + 400;
        board.nodes.push_back(std::move(n));
    }
    BoardFrameRig rig(std::move(board));
    for (auto _ : state) rig.frame();
}
BENCHMARK(BM_BoardFrame1000NestedGroups)->Unit(benchmark::kMillisecond);

// Groups each inside the one before (range 1: 0), or all of one place and size (1).
Board groups_board(int count, bool stacked) {
    Board board;
    for (int i = 0; i < count; ++i) {
        BoardNode n;
        n.id = "g" + std::to_string(i);
        n.kind = GroupCard{};
        n.x = n.y = stacked ? 0.0f : static_cast<float>(i) * 20;
        n.width = n.height = stacked ? 400.0f : static_cast<float>(count - i) * 40 + 400;
        board.nodes.push_back(std::move(n));
    }
    return board;
}

// A frame over 10,000 nested groups or 100,000 stacked ones paints a bounded amount.
void BM_BoardFrameManyGroups(benchmark::State& state) {
    BoardFrameRig rig(groups_board(static_cast<int>(state.range(0)), state.range(1) != 0));
    for (auto _ : state) rig.frame();
}
BENCHMARK(BM_BoardFrameManyGroups)->Args({10000, 0})->Args({100000, 1})->Unit(benchmark::kMillisecond);

// 100,000 groups of one place and size, fitted into view: a frame (range 0: 0), a frame of a
// running drag of the top group, which carries every other (1), the frame that starts that
// drag (2).
void BM_BoardStackedGroups100000(benchmark::State& state) {
    BoardFrameRig rig(groups_board(100000, true));
    const ImVec2 outer = board_to_screen(rig.view, rig.rect, Point{200, 200});
    const auto press = [&] {
        rig.harness.pointer_move(outer);
        rig.frame();
        rig.harness.pointer_press(outer);
        rig.frame();
    };
    const auto release = [&](ImVec2 at) {
        rig.harness.pointer_release(at);
        rig.frame();
    };
    ImVec2 at = outer;
    if (state.range(0) == 1) {
        press();
        for (int i = 0; i < 3; ++i) {
            at.x += 6;
            rig.harness.pointer_move(at);
            rig.frame();
        }
    }
    for (auto _ : state) {
        if (state.range(0) == 2) {
            state.PauseTiming();
            at = outer;
            press();
            at.x += 6;
            rig.harness.pointer_move(at);
            state.ResumeTiming();
            rig.frame();
            state.PauseTiming();
            release(at);
            state.ResumeTiming();
        } else {
            if (state.range(0) == 1) {
                at.x += at.x > outer.x + 400 ? -400 : 2;
                rig.harness.pointer_move(at);
            }
            rig.frame();
        }
    }
}
BENCHMARK(BM_BoardStackedGroups100000)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

std::size_t history_bytes(const Board& board) {
    std::size_t bytes = 0;
    for (const BoardSnapshot& s : board.undo) bytes += s.bytes;
    for (const BoardSnapshot& s : board.redo) bytes += s.bytes;
    return bytes;
}

// On the 100,000 stacked groups: everything selected, dragged over five frames and let go, the
// move undone, and the board closed: nine frames and the close, held to ten frames' 16 ms; the
// bytes the history holds then.
void BM_BoardStackedGroups100000SelectAllDragUndo(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto rig = std::make_unique<BoardFrameRig>(groups_board(100000, true));
        const ImVec2 outer = board_to_screen(rig->view, rig->rect, Point{200, 200});
        state.ResumeTiming();
        run_board_key(rig->view, BoardKey::SelectAll);
        rig->harness.pointer_move(outer);
        rig->frame();
        rig->harness.pointer_press(outer);
        rig->frame();
        for (int i = 1; i <= 5; ++i) {
            rig->harness.pointer_move(outer + ImVec2(8.0f * static_cast<float>(i), 0));
            rig->frame();
        }
        rig->harness.pointer_release(outer + ImVec2(40, 0));
        rig->frame();
        run_board_key(rig->view, BoardKey::Undo);
        rig->frame();
        state.counters["history_mb"] = static_cast<double>(history_bytes(rig->view.board)) / 1e6;
        rig.reset();
    }
}
BENCHMARK(BM_BoardStackedGroups100000SelectAllDragUndo)->Unit(benchmark::kMillisecond)->Iterations(3);

// On the 100,000 stacked groups, each a frame on its own: everything selected (range 0: 0), a
// drag of everything undone (1), or the first frame of the board as opened (2).
void BM_BoardStackedGroups100000SelectAllUndo(benchmark::State& state) {
    BoardFrameRig rig(groups_board(100000, true));
    const ImVec2 outer = board_to_screen(rig.view, rig.rect, Point{200, 200});
    for (auto _ : state) {
        state.PauseTiming();
        if (state.range(0) == 2) {
            rig.view = new_board_view(groups_board(100000, true), 3);
            state.ResumeTiming();
            rig.frame();
            continue;
        }
        rig.view.selection.clear();
        rig.frame();
        if (state.range(0) == 1) {
            run_board_key(rig.view, BoardKey::SelectAll);
            rig.harness.pointer_move(outer);
            rig.frame();
            rig.harness.pointer_press(outer);
            rig.frame();
            rig.harness.pointer_move(outer + ImVec2(8, 0));
            rig.frame();
            rig.harness.pointer_release(outer + ImVec2(8, 0));
            rig.frame();
        }
        state.ResumeTiming();
        run_board_key(rig.view, state.range(0) == 1 ? BoardKey::Undo : BoardKey::SelectAll);
        rig.frame();
    }
}
BENCHMARK(BM_BoardStackedGroups100000SelectAllUndo)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The autosave of 100,000 labelled stacked groups, all selected: a frame with the save taking
// the board's contents into the copy the last save left (range 0: 0), and the save's own work
// off the UI thread, its text made (1).
void BM_BoardStackedGroups100000Autosave(benchmark::State& state) {
    Board board = groups_board(100000, true);
    for (BoardNode& card : board.nodes) std::get<GroupCard>(card.kind).label = "Group " + card.id.substr(1);
    BoardFrameRig rig(std::move(board));
    run_board_key(rig.view, BoardKey::SelectAll);
    rig.frame();
    std::shared_ptr<Board> kept, kept_for_text;
    const std::function<std::string()> text = canvas_to_write(rig.view.board, kept_for_text);
    for (auto _ : state) {
        if (state.range(0) == 0) {
            std::function<std::string()> taken = canvas_to_write(rig.view.board, kept);
            rig.frame();
            state.PauseTiming();
            taken = {};
            state.ResumeTiming();
        } else {
            benchmark::DoNotOptimize(text());
        }
    }
}
BENCHMARK(BM_BoardStackedGroups100000Autosave)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The cards a move of the groups takes along (range 1 as for groups_board): every group in board
// order (range 2: 0) or innermost first (1), or every other group innermost first (2), so the
// ones between are carried along.
void BM_MoveSetOfAllGroups(benchmark::State& state) {
    const Board board = groups_board(static_cast<int>(state.range(0)), state.range(1) != 0);
    std::vector<std::string> selection;
    for (std::size_t i = 0; i < board.nodes.size(); i += state.range(2) == 2 ? 2 : 1)
        selection.push_back(board.nodes[i].id);
    if (state.range(2) != 0) std::reverse(selection.begin(), selection.end());
    CardIndex index;
    std::vector<std::uint32_t> chosen;
    for (const std::string& id : selection)
        chosen.push_back(static_cast<std::uint32_t>(find_indexed_card(index, board, id) - board.nodes.data()));
    const std::vector<std::uint32_t>& id_of = first_cards_like(index, board);
    for (auto _ : state) benchmark::DoNotOptimize(grow_selection_at(board.nodes, id_of, chosen));
}
BENCHMARK(BM_MoveSetOfAllGroups)
    ->ArgsProduct({{10000}, {0}, {0, 1, 2}})
    ->ArgsProduct({{100000}, {1}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond);

}  // namespace board_bench
}  // namespace
