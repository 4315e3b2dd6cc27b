// Laying out note lines: one screen (50 lines) from the middle of a 1 MB note, first with an
// empty table cache (every table on screen measured) and then with the tables kept; the same
// screen with laid-out lines kept across frames, unchanged and after one keystroke; and a
// 1,000-row table measured in full; a line with a formula, its size and picture answered at once
// as a renderer's cache does, against the same line with the formula as text; the rows of one
// screen over a refused 100,000-node diagram; and the line of a 15 MB one-line note with the
// caret at its end.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/megabyte_note.h"
#include "core/markdown/parse.h"
#include "editor/layout/display_math.h"
#include "editor/layout/layout_blocks.h"
#include "editor/layout/layout_note.h"
#include "editor/layout/tests/refused_diagram.h"
#include "editor/model/note_editor.h"
#include "editor/parse/parse_note.h"
#include "editor/layout/table_measure.h"
#include "editor/layout/table_rows.h"
#include "ui/kit/harness/harness.h"
#include "ui/kit/text/galley_cache.h"

namespace {
namespace editor_layout_bench {

using namespace tavrik;
using namespace tavrik::note_layout;


struct Setup {
    Harness harness;
    Theme theme = Theme::base_light();
    LayoutContext ctx;
    std::string note = megabyte_note();
    Rope rope{note};
    std::vector<ParsedLine> lines = parse_markdown(note, default_parse_options());

    Setup() {
        ctx.fonts = &harness.fonts();
        ctx.theme = &theme;
        ctx.available_width = 700.0f;
        screen(nullptr);  // the atlas gets every face and glyph used
        (void)harness.fonts().rebuild();
    }
    void screen(TableLayoutCache* cache) {
        ctx.tables = cache;
        const std::uint64_t first = lines.size() / 2;
        for (std::uint64_t l = first; l < first + 50; ++l)
            benchmark::DoNotOptimize(layout_blocks(ctx, rope, lines, l, true, {}));
    }
};

Setup& setup() {
    static Setup s;
    return s;
}

void BM_ScreenOfBigNoteCold(benchmark::State& state) {
    Setup& s = setup();
    for (auto _ : state) {
        TableLayoutCache cache;
        s.screen(&cache);
    }
}
BENCHMARK(BM_ScreenOfBigNoteCold)->Unit(benchmark::kMicrosecond);

void BM_ScreenOfBigNoteWarm(benchmark::State& state) {
    Setup& s = setup();
    TableLayoutCache cache;
    s.screen(&cache);
    for (auto _ : state) s.screen(&cache);
}
BENCHMARK(BM_ScreenOfBigNoteWarm)->Unit(benchmark::kMicrosecond);

// Frames of the screen with laid-out lines kept: nothing changed, or a letter typed into (and
// then deleted from) one plain line, so each frame lays out that line again.
void screen_with_kept_lines(benchmark::State& state, bool typing) {
    Setup& s = setup();
    TableLayoutCache tables;
    GalleyCache galleys;
    s.ctx.galleys = &galleys;
    s.ctx.galley_pass = 1;
    s.screen(&tables);
    const std::uint64_t first = s.lines.size() / 2;
    std::uint64_t typed_line = first + 25;
    while (typed_line < first + 50 && s.lines[typed_line].kind != LineKind::Plain) ++typed_line;
    const CharIdx at(s.rope.line_to_char(LineIdx(typed_line)).value + 1);
    bool typed = false;
    std::uint64_t laid = 0;
    for (auto _ : state) {
        if (typing) {
            if (typed) s.rope.remove(at, CharIdx(at.value + 1));
            else s.rope.insert(at, "x");
            typed = !typed;
        }
        ++s.ctx.galley_pass;
        const std::uint64_t before = galleys.layouts();
        s.screen(&tables);
        laid = galleys.layouts() - before;
    }
    if (typed) s.rope.remove(at, CharIdx(at.value + 1));
    s.ctx.galleys = nullptr;
    state.counters["texts_laid_out"] = static_cast<double>(laid);
}
void BM_ScreenOfBigNoteKeptLines(benchmark::State& state) { screen_with_kept_lines(state, false); }
void BM_ScreenOfBigNoteKeystroke(benchmark::State& state) { screen_with_kept_lines(state, true); }
BENCHMARK(BM_ScreenOfBigNoteKeptLines)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScreenOfBigNoteKeystroke)->Unit(benchmark::kMicrosecond);

void BM_MeasureTable1000Rows(benchmark::State& state) {
    Setup& s = setup();
    std::string table = "| Name | Amount | Notes |\n| --- | ---: | --- |\n";
    for (int i = 0; i < 1000; ++i)
        table += "| item " + std::to_string(i) + " | " + std::to_string(i * 37 % 1000) +
                 " | a **note** about row " + std::to_string(i) + " |\n";
    Rope rope(table);
    auto lines = parse_markdown(table, default_parse_options());
    for (auto _ : state)
        benchmark::DoNotOptimize(measure_table(s.ctx, rope, lines, 0, 1002, table_row_height(1.0f)));
}
BENCHMARK(BM_MeasureTable1000Rows)->Unit(benchmark::kMillisecond);

// A renderer whose every answer is a cache hit: fixed metrics and a ready picture.
struct CachedFormulas final : FormulaRenderer, DiagramRenderers {
    Result<FormulaMetrics> measure(std::string_view, bool) override { return FormulaMetrics{2.4f, 0.8f, 0.25f}; }
    PictureState request(const note_layout::DiagramRequest&) override { return {PictureState::Kind::Ready, 60.0f, 20.0f, {}}; }
};

void formula_line(benchmark::State& state, bool measured) {
    Setup& s = setup();
    const std::string note = "Energy is $E = mc^2$ for a body at rest.\n";
    Rope rope(note);
    auto lines = parse_markdown(note, default_parse_options());
    CachedFormulas cached;
    LayoutContext ctx = s.ctx;
    if (measured) {
        ctx.formulas = &cached;
        ctx.diagrams = &cached;
    }
    (void)layout_blocks(ctx, rope, lines, 0, true, {});
    (void)s.harness.fonts().rebuild();
    for (auto _ : state) benchmark::DoNotOptimize(layout_blocks(ctx, rope, lines, 0, true, {}));
}
void BM_FormulaLineCacheHit(benchmark::State& state) { formula_line(state, true); }
void BM_FormulaLineAsText(benchmark::State& state) { formula_line(state, false); }
BENCHMARK(BM_FormulaLineCacheHit)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FormulaLineAsText)->Unit(benchmark::kMicrosecond);

// The rows one frame lays out, walked as the frame pass walks them.
void BM_ScreenOverRefusedHugeDiagram(benchmark::State& state) {
    Setup& s = setup();
    const std::string note = note_layout::test::note_with_flowchart(100'000);
    note_layout::test::MermaidOnly languages;
    EditorParams params;
    params.diagrams = &languages;
    NoteEditor e = new_note_editor(Document(note), 7);
    parse_note(e, params);
    note_layout::test::RefusingDiagrams refusing;
    LayoutContext ctx = s.ctx;
    ctx.diagrams = &refusing;
    ctx.drawn_blocks = &e.lists.drawn_blocks;
    const std::size_t count = e.doc.rope().len_lines();
    for (auto _ : state) {
        float y = 0.0f;
        for (LineIdx line = first_visible_line(e, LineIdx(0)); line.value < count && y < 600.0f;
             line = first_visible_line(e, LineIdx(line.value + 1)))
            y += line_layout_height(layout_note(e, ctx, line)).full;
        benchmark::DoNotOptimize(y);
    }
}
BENCHMARK(BM_ScreenOverRefusedHugeDiagram)->Unit(benchmark::kMillisecond);

void BM_FifteenMegabyteLineAtItsEnd(benchmark::State& state) {
    Setup& s = setup();
    std::string line;
    while (line.size() < 15 * 1024 * 1024) line += "lorem ipsum **dolor** sit amét, consectetur elit ";
    NoteEditor e = new_note_editor(Document(line), 7);
    EditorParams params;
    parse_note(e, params);
    e.doc.set_primary_selection(Selection::caret(e.doc.len_chars()));
    for (auto _ : state) benchmark::DoNotOptimize(layout_note(e, s.ctx, LineIdx(0)));
}
BENCHMARK(BM_FifteenMegabyteLineAtItsEnd)->Unit(benchmark::kMillisecond);

}  // namespace editor_layout_bench
}  // namespace
