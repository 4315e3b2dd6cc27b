// Table editing in a note holding a tidy 500-row table: a keystroke in one cell by the one-row
// edit (the path typing takes), the same keystroke rewriting the whole table (the first
// keystroke after another edit), tidying the table after a row outgrew its column, and a
// keystroke through the note editor with its re-parse.
#include <benchmark/benchmark.h>

#include <string>

#include "core/markdown/table.h"
#include "editor/input/editor_events.h"
#include "editor/model/line_layout.h"
#include "editor/model/note_editor.h"
#include "editor/parse/parse_note.h"
#include "editor/table/table_tidy.h"
#include "editor/table/table_typing.h"

namespace {
namespace editor_table_bench {

using namespace tavrik;

constexpr std::size_t kRows = 500;

std::string big_table() {
    Table t;
    t.rows.push_back({"Name", "Amount", "Date", "Notes"});
    t.alignments = {Alignment::Left, Alignment::Right, Alignment::None, Alignment::None};
    for (std::size_t i = 0; i < kRows; ++i)
        t.rows.push_back({"item " + std::to_string(i), std::to_string(i * 37 % 1000), "2026-12-17",
                          "a note about row " + std::to_string(i)});
    return "# Budget\n\n" + t.to_markdown() + "\n\nAfter the table.\n";
}

struct Editor {
    Document doc;
    std::vector<TableRange> ranges;
    std::optional<LastTableEdit> last;
    std::optional<LineIdx> pending;
    bool reveal = false;

    explicit Editor(const std::string& text) : doc(text) {
        ranges = collect_table_ranges(*doc.parsed());
        // The caret in the Notes cell of body row 250.
        const LineIdx line(2 + 251 + 1);
        doc.set_selection(Selection::caret(doc.line_content_end(line) - 3));
    }
    TableContext ctx() { return {doc, ranges, true, last, pending, reveal}; }
};

void BM_TypeInCellOneRow(benchmark::State& state) {
    Editor e(big_table());
    for (auto _ : state) {
        e.last = LastTableEdit{LineIdx(2), e.doc.change_counter()};
        auto ctx = e.ctx();
        benchmark::DoNotOptimize(type_in_table(ctx, "x"));
        state.PauseTiming();
        e.doc.undo();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TypeInCellOneRow)->Unit(benchmark::kMicrosecond);

void BM_TypeInCellWholeTable(benchmark::State& state) {
    Editor e(big_table());
    for (auto _ : state) {
        e.last.reset();
        auto ctx = e.ctx();
        benchmark::DoNotOptimize(type_in_table(ctx, "x"));
        state.PauseTiming();
        e.doc.undo();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TypeInCellWholeTable)->Unit(benchmark::kMicrosecond);

void BM_TidyAfterOutgrowingColumn(benchmark::State& state) {
    Editor e(big_table());
    for (auto _ : state) {
        state.PauseTiming();
        e.last = LastTableEdit{LineIdx(2), e.doc.change_counter()};
        auto ctx = e.ctx();
        type_in_table(ctx, " that grew much wider than its column");
        state.ResumeTiming();
        tidy_pending_table(ctx);
        state.PauseTiming();
        e.doc.undo();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TidyAfterOutgrowingColumn)->Unit(benchmark::kMicrosecond);

// Typing needs no laid-out rows.
class OneRowLayout final : public LineLayout {
public:
    std::shared_ptr<const LaidLine> lay_out(const NoteEditor&, LineIdx) override {
        auto line = std::make_shared<LaidLine>();
        line->rows.push_back(LaidRow{0, 0, false, {0.0f}, 0.0f, 10.0f});
        return line;
    }
};

void BM_KeystrokeThroughEditor(benchmark::State& state) {
    Editor e(big_table());
    NoteEditor editor = new_note_editor(std::move(e.doc), 1);
    EditorParams params;
    OneRowLayout layout;
    EditorOutput output;
    NoteEditorContext context{params, layout, output, 0.0};
    parse_note(editor, params);
    handle_editor_event(editor, context, InputEvent::typed("x"));  // the table written whole once
    parse_note(editor, params);
    for (auto _ : state) {
        handle_editor_event(editor, context, InputEvent::typed("x"));
        parse_note(editor, params);
        state.PauseTiming();
        handle_editor_event(editor, context, InputEvent::key_event(Key::Backspace, true, Modifiers{}));
        parse_note(editor, params);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_KeystrokeThroughEditor)->Unit(benchmark::kMicrosecond);

}  // namespace editor_table_bench
}  // namespace

