// The editor's logic per keystroke: typing one character in a 1 MB note followed by the
// re-parse and the word count (together meant to stay within 1 ms); typing in a cell of a
// 500-row table through the editor's events; Replace all over 10,000 matches.
#include <benchmark/benchmark.h>

#include <string>

#include "core/markdown/table.h"
#include "editor/input/editor_events.h"
#include "editor/input/find_side.h"
#include "editor/model/line_layout.h"
#include "editor/parse/parse_note.h"
#include "editor/queries/note_queries.h"

namespace {
namespace editor_logic_bench {

using namespace tavrik;

// Lays out nothing: the keystrokes measured here never ask for rows.
class NoLayout final : public LineLayout {
public:
    std::shared_ptr<const LaidLine> lay_out(const NoteEditor&, LineIdx) override {
        auto line = std::make_shared<LaidLine>();
        line->rows.push_back(LaidRow{0, 0, false, {0.0f}, 0.0f, 0.0f});
        return line;
    }
};

std::string megabyte_note() {
    std::string text = "---\ntitle: Big\ntags: [a, b]\n---\n";
    std::size_t section = 0;
    while (text.size() < 1'000'000) {
        text += "## Section " + std::to_string(section++) + "\n\n";
        text += "Some prose with **bold**, a [[link]] and a #tag that runs on for a while so "
                "the line is long enough to wrap in the editor's column.\n\n";
        text += "- item one\n  - nested item\n- item two\n\n";
        text += "| a | b |\n| - | - |\n| 1 | 2 |\n\n";
        text += "```cpp\nint main() { return 0; }\n```\n\n";
        text += "> [!note] A callout\n> with a body line\n\n";
    }
    return text;
}

struct Frame {
    NoteEditor editor;
    EditorParams params;
    NoLayout layout;
    EditorOutput output;
    NoteEditorContext ctx{params, layout, output, 0.0};
    bool type_next = true;
    explicit Frame(std::string text) : editor(new_note_editor(Document(text), 1)) {
        parse_note(editor, params);
    }
    // One keystroke and the frame's re-parse: "x", then Backspace, in turn.
    void keystroke() {
        if (type_next) handle_editor_event(editor, ctx, InputEvent::typed("x"));
        else handle_editor_event(editor, ctx, InputEvent::key_event(Key::Backspace, true));
        type_next = !type_next;
        parse_note(editor, params);
    }
};

void BM_KeystrokeInMegabyteNote(benchmark::State& state) {
    Frame f(megabyte_note());
    WordCountCache words;
    word_count(words, f.editor.doc);
    // The caret in the middle of a prose line halfway down.
    const Rope& r = f.editor.doc.rope();
    LineIdx line(r.len_lines() / 2);
    while (!r.line(line).starts_with("Some prose")) line = LineIdx(line.value + 1);
    f.editor.doc.set_selection(Selection::caret(f.editor.doc.line_start(line) + 20));
    for (auto _ : state) {
        f.keystroke();
        benchmark::DoNotOptimize(word_count(words, f.editor.doc));
    }
}
BENCHMARK(BM_KeystrokeInMegabyteNote)->Unit(benchmark::kMicrosecond);

void BM_TypeInTableCell(benchmark::State& state) {
    Table t;
    t.rows.push_back({"Name", "Amount", "Notes"});
    t.alignments = {Alignment::Left, Alignment::Right, Alignment::None};
    for (std::size_t i = 0; i < 500; ++i)
        t.rows.push_back({"item " + std::to_string(i), std::to_string(i * 37 % 1000), "row " + std::to_string(i)});
    Frame f("# Budget\n\n" + t.to_markdown() + "\n\nAfter.\n");
    const LineIdx row(2 + 251 + 1);
    f.editor.doc.set_selection(Selection::caret(f.editor.doc.line_content_end(row) - 3));
    for (auto _ : state) f.keystroke();
}
BENCHMARK(BM_TypeInTableCell)->Unit(benchmark::kMicrosecond);

void BM_ReplaceAllTenThousand(benchmark::State& state) {
    std::string text;
    for (int i = 0; i < 10'000; ++i) text += "a foo line " + std::to_string(i) + "\n";
    Frame f(text);
    for (auto _ : state) {
        state.PauseTiming();
        f.editor.find.reset();
        f.editor.find.emplace();
        f.editor.find->query = "foo";
        f.editor.find->replacement = "bar";
        state.ResumeTiming();
        find_bar_action(f.editor, FindAction::ReplaceAll, true);
        state.PauseTiming();
        if (f.editor.find->replaced != std::optional<std::size_t>(10'000)) state.SkipWithError("count");
        f.editor.doc.undo();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ReplaceAllTenThousand)->Unit(benchmark::kMillisecond);

}  // namespace editor_logic_bench
}  // namespace
