// Full parse of a 1 MB note, a one-keystroke partial re-parse of the same note, and edits
// through a Document whose cached parse follows them: Enter on a list item, and a letter typed
// in the paragraph between a table and a code block.

#include <benchmark/benchmark.h>

#include <string>

#include "bench/megabyte_note.h"
#include "core/document/document.h"
#include "core/text/rope.h"
#include "core/markdown/parse.h"
#include "core/markdown/partial.h"

namespace {
namespace markdown_parse_bench {

std::string make_note(std::size_t bytes) {
    const char* blocks[] = {
        "# Heading with *emphasis* and #tag\n\n",
        "A paragraph with **strong**, `code`, [a link](other.md), [[Wiki Note|alias]] and\n"
        "a second line with ==highlight== and https://example.org/path plus $x^2$.\n\n",
        "- item one\n- [ ] task two\n  - nested **three**\n\n",
        "> [!note] Callout\n> quoted text with <span style=\"color:red\">colour</span>\n\n",
        "| a | b | c |\n| --- | :-: | --: |\n| 1 | 2 | 3 |\n| x | y | z |\n\n",
        "```cpp\nint main() { return 0; }\n```\n\n",
        "Plain text without any markup, just words to fill a line of prose here.\n\n",
    };
    std::string out = "---\ntitle: Bench\ntags: [a, b]\n---\n";
    std::size_t i = 0;
    while (out.size() < bytes) out += blocks[i++ % std::size(blocks)];
    return out;
}

const std::string& note() {
    static const std::string text = make_note(1 << 20);
    return text;
}

void BM_FullParse(benchmark::State& state) {
    const std::string& text = note();
    for (auto _ : state) {
        auto lines = tavrik::parse_markdown(text, tavrik::default_parse_options());
        benchmark::DoNotOptimize(lines.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_FullParse)->Unit(benchmark::kMillisecond);

// Typing one letter inside a paragraph in the middle of the note.
void BM_PartialReparseOneKeystroke(benchmark::State& state) {
    const std::string& text = note();
    const std::size_t at = text.find("Plain text without", text.size() / 2) + 5;
    // The editor's new rope is the old one with the keystroke applied, sharing its leaves.
    const tavrik::Rope old_rope(text);
    tavrik::Rope new_rope = old_rope;
    new_rope.insert(old_rope.byte_to_char(tavrik::ByteIdx(at)), "x");
    const auto base = tavrik::parse_markdown(text, tavrik::default_parse_options());
    bool ok = true;
    std::vector<tavrik::ParsedLine> lines;
    for (auto _ : state) {
        // Copying and freeing the 1 MB note's records stays outside the measured time.
        state.PauseTiming();
        lines = base;
        state.ResumeTiming();
        ok = tavrik::reparse_changed_lines(old_rope, lines, new_rope, tavrik::default_parse_options()) && ok;
        benchmark::DoNotOptimize(lines.data());
    }
    if (!ok) state.SkipWithError("the edit fell back to a full parse");
}
BENCHMARK(BM_PartialReparseOneKeystroke)->Unit(benchmark::kMicrosecond);

// The edit and the parse the next reader asks for; undoing it (and its parse) is not timed.
template <class Edit>
void document_edit(benchmark::State& state, std::string_view caret_after, Edit edit) {
    tavrik::Document doc(megabyte_note("```rust\nfn main() {}\n```\n"));
    const std::string all = doc.rope().to_string();
    const std::size_t byte = all.find(caret_after, all.size() / 2) + caret_after.size();
    const tavrik::CharIdx caret = doc.rope().byte_to_char(tavrik::ByteIdx(byte));
    benchmark::DoNotOptimize(doc.parsed());
    for (auto _ : state) {
        doc.set_selection(tavrik::Selection::caret(caret));
        edit(doc);
        benchmark::DoNotOptimize(doc.parsed());
        state.PauseTiming();
        doc.undo();
        benchmark::DoNotOptimize(doc.parsed());
        state.ResumeTiming();
    }
}

void BM_DocumentEnterOnListItem(benchmark::State& state) {
    document_edit(state, "- [ ] a task to do", [](tavrik::Document& d) { d.insert_newline(true); });
}
BENCHMARK(BM_DocumentEnterOnListItem)->Unit(benchmark::kMicrosecond);

void BM_DocumentTypingBetweenTableAndFence(benchmark::State& state) {
    document_edit(state, "glyphs to place.", [](tavrik::Document& d) { d.insert_text("x"); });
}
BENCHMARK(BM_DocumentTypingBetweenTableAndFence)->Unit(benchmark::kMicrosecond);

void BM_DocumentTypingBelowFence(benchmark::State& state) {
    document_edit(state, "## Section", [](tavrik::Document& d) { d.insert_text("x"); });
}
BENCHMARK(BM_DocumentTypingBelowFence)->Unit(benchmark::kMicrosecond);

}  // namespace markdown_parse_bench
}  // namespace
