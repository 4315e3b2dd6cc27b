// The note editor's whole frame pass on a 1 MB note in the headless harness: an idle frame, a
// frame that types one character (in a note of mixed blocks and in one of prose alone; and at
// the places where one key changes the most below it: after a closing code fence, in a table
// cell, in a long list and in the front matter), a frame that scrolls a page, and frames on a
// note of one 15 MB line, and frames that make a blank line and type on it three quarters down
// a note of many short sections. The time is
// the CPU time of the harness frame, the editor's pass being nearly all of it.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>

#include "bench/megabyte_note.h"
#include "editor/frame/editor_frame.h"
#include "editor/frame/editor_ui.h"
#include "editor/layout/line_figures.h"
#include "ui/kit/harness/harness.h"

namespace {
namespace editor_frame_bench {

using namespace tavrik;

// Prose alone: the parse stage re-parses only the edited paragraph.
std::string megabyte_prose() {
    std::string note;
    while (note.size() < (1u << 20))
        note += "A longer paragraph of prose that wraps across the column at the usual width of a note, "
                "so that the layout has rows to break and glyphs to place.\n\n";
    return note;
}


struct Setup {
    Harness harness{HarnessOptions{ImVec2(1200, 900)}};
    Theme theme = Theme::base_light();
    note_layout::NoPictures pictures;
    NoteEditor editor;
    EditorParams params;
    ImRect rect{0, 0, 1200, 900};

    // The caret goes `after` bytes past the first `anchor` in the second half of the note (in
    // the first half when the anchor is only there).
    explicit Setup(std::string note = megabyte_note("```rust\nfn main() {}\n```\n"),
                   std::string_view anchor = "glyphs to place.", std::size_t after = 16)
        : editor(new_note_editor(Document(std::move(note)), 7)) {
        params.theme = &theme;
        params.fonts = &harness.fonts();
        params.pictures = &pictures;
        params.caret_blink = false;
        // The caret at the end of a paragraph in the middle of the note.
        const std::string all = editor.doc.rope().to_string();
        std::size_t at = all.find(anchor, all.size() / 2);
        if (at == std::string::npos) at = all.find(anchor);
        if (at == std::string::npos) std::abort();
        const std::size_t byte = at + after;
        const CharIdx middle = editor.doc.rope().byte_to_char(ByteIdx(byte));
        editor.doc.set_selection(Selection::caret(middle));
        editor.reveal_request = true;
        // Focus the text and build the fonts the frames ask for.
        for (int i = 0; i < 4; ++i)
            frame([&] { gui().request_focus(editor_ids(editor.widget_id).text); });
    }
    template <class Before>
    void frame(Before&& before) {
        harness.frame([&] {
            before();
            benchmark::DoNotOptimize(editor_ui(editor, rect, params));
        });
    }
    void frame() {
        frame([] {});
    }
};

void BM_IdleFrame(benchmark::State& state) {
    Setup s;
    for (auto _ : state) {
        s.harness.advance(0.016);
        s.frame();
    }
}
BENCHMARK(BM_IdleFrame)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void BM_TypingFrame(benchmark::State& state) {
    Setup s;
    for (auto _ : state) {
        s.harness.advance(0.016);
        s.harness.type("x");
        s.frame();
    }
}
BENCHMARK(BM_TypingFrame)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void BM_TypingFrameProse(benchmark::State& state) {
    Setup s(megabyte_prose());
    for (auto _ : state) {
        s.harness.advance(0.016);
        s.harness.type("x");
        s.frame();
    }
}
BENCHMARK(BM_TypingFrameProse)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// A list of about 1 MB, one item after another.
std::string megabyte_list() {
    std::string note;
    for (int i = 0; note.size() < (1u << 20); ++i)
        note += "- item " + std::to_string(i) + " of a long list, with **bold** and a [[link]]\n";
    return note;
}

// Typing one character at a place named by the argument: 0 at the end of a closing code fence
// (the fence stops closing while the key is there), 1 in a table cell, 2 in the middle item of
// a long list, 3 in a front-matter value at the top of the note.
void BM_TypingFrameAt(benchmark::State& state) {
    const std::string fenced = megabyte_note("```rust\nfn main() {}\n```\n");
    std::unique_ptr<Setup> s;
    switch (state.range(0)) {
    case 0: s = std::make_unique<Setup>(fenced, "fn main() {}\n```", 16); break;
    case 1: s = std::make_unique<Setup>(fenced, "| apples", 8); break;
    case 2: s = std::make_unique<Setup>(megabyte_list(), "- item ", 7); break;
    default:
        s = std::make_unique<Setup>("---\ntitle: A note\ntags: [one, two]\n---\n" + fenced, "title: A note", 13);
        break;
    }
    for (auto _ : state) {
        s->harness.advance(0.016);
        s->harness.type("x");
        s->frame();
    }
}
BENCHMARK(BM_TypingFrameAt)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void BM_ScrollPageFrame(benchmark::State& state) {
    Setup s;
    float page = -900.0f;  // down; the direction turns at either end of the note
    for (auto _ : state) {
        s.harness.advance(0.016);
        s.harness.pointer_move(ImVec2(600, 450));
        s.harness.push(InputEvent::scroll({0.0f, page}));
        const auto before = std::make_pair(s.editor.scroll_line, s.editor.scroll_offset);
        s.frame();
        if (std::make_pair(s.editor.scroll_line, s.editor.scroll_offset) == before) page = -page;
    }
}
BENCHMARK(BM_ScrollPageFrame)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// About 1 MB of short sections, each a heading, a paragraph and a list item, with a marker
// line three quarters down.
std::string megabyte_sections() {
    static constexpr std::string_view words[] = {"river", "stone", "garden", "lamp", "paper", "window",
                                                 "orbit", "maple", "quiet", "signal", "harbor", "amber"};
    std::string note;
    std::uint32_t seed = 7;
    for (int section = 0; note.size() < 1'000'000; ++section) {
        std::string line;
        for (int w = 0; w < 14; ++w) {
            seed = seed * 1664525u + 1013904223u;
            if (w) line += ' ';
            line += words[(seed >> 16) % std::size(words)];
        }
        note += "## Section " + std::to_string(section) + "\n\n" + line + "\n" + line + "\n\n- " + line + "\n\n";
        if (section == 1500) note += "three quarters mark\n\n";
    }
    return note;
}

// On a blank line below the marker: 0 times the frame that presses Return there (one more
// blank line, the caret on it), 1 the frame that then types a character on the new line. The
// two keys are taken back, untimed, after each pair.
void BM_BlankLineFrame(benchmark::State& state) {
    Setup s(megabyte_sections(), "three quarters mark", 19);
    s.harness.key(Key::Enter);
    s.frame();
    const bool typing = state.range(0) == 1;
    for (auto _ : state) {
        s.harness.advance(0.016);
        if (typing) state.PauseTiming();
        s.harness.key(Key::Enter);
        s.frame();
        if (typing) state.ResumeTiming();
        s.harness.advance(0.016);
        if (!typing) state.PauseTiming();
        s.harness.type("x");
        s.frame();
        if (typing) state.PauseTiming();
        for (int i = 0; i < 2; ++i) {
            s.harness.advance(0.016);
            s.harness.key(Key::Backspace);
            s.frame();
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BlankLineFrame)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// Typing "\nwords typed at the end" at the end of the same note, one character a frame; the
// line is taken back, untimed, after each time round.
void BM_TypingFrameAtSectionsEnd(benchmark::State& state) {
    const std::string note = megabyte_sections();
    const std::string last = note.substr(note.rfind("## Section "));
    Setup s(note, last, last.size());
    const std::string typed = "\nwords typed at the end";
    std::size_t next = 0;
    for (auto _ : state) {
        s.harness.advance(0.016);
        s.harness.type(typed.substr(next, 1));
        s.frame();
        if (++next < typed.size()) continue;
        state.PauseTiming();
        for (; next > 0; --next) {
            s.harness.advance(0.016);
            s.harness.key(Key::Backspace);
            s.frame();
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TypingFrameAtSectionsEnd)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// A note of one 15 MB line, the caret at its end: an idle frame, a frame that types one
// character and one that moves the caret a character left.
std::string fifteen_megabyte_line() {
    std::string line;
    while (line.size() < 15u * 1024 * 1024) line += "lorem ipsum **dolor** sit amét, consectetur elit ";
    return line + "THE END";
}

void BM_FifteenMegabyteLineFrame(benchmark::State& state) {
    Setup s(fifteen_megabyte_line(), "THE END", 7);
    for (auto _ : state) {
        s.harness.advance(0.016);
        if (state.range(0) == 1) s.harness.type("x");
        if (state.range(0) == 2) s.harness.key(Key::ArrowLeft);
        s.frame();
    }
}
BENCHMARK(BM_FifteenMegabyteLineFrame)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace editor_frame_bench
}  // namespace
