// Costs of the Markdown-aware editing commands on a large note: plain typing must stay cheap,
// the formatting bar's per-frame questions come from the cache, and Enter pays one parse.
#include <benchmark/benchmark.h>

#include <string>

#include "core/document/document.h"

namespace {
namespace editing_bench {

using namespace tavrik;

std::string note_text(std::size_t bytes) {
    std::string s;
    s.reserve(bytes + 64);
    int n = 0;
    while (s.size() < bytes) {
        s += "- item " + std::to_string(n++) +
             " with **bold** and <span style=\"color: red\">red</span> words\n";
    }
    return s;
}

void BM_TypeAtCaret(benchmark::State& state) {
    Document doc(note_text(static_cast<std::size_t>(state.range(0))));
    doc.set_selection(Selection::caret(CharIdx(doc.len_chars().value / 2)));
    for (auto _ : state) doc.insert_text("x");
}
BENCHMARK(BM_TypeAtCaret)->Arg(64 * 1024)->Arg(1024 * 1024);

void BM_BarQuestionsCached(benchmark::State& state) {
    Document doc(note_text(static_cast<std::size_t>(state.range(0))));
    doc.set_selection(Selection::caret(CharIdx(12)));
    for (auto _ : state) {
        for (const char* m : {"**", "*", "~~", "==", "`"})
            benchmark::DoNotOptimize(doc.marker_active(m));
    }
}
BENCHMARK(BM_BarQuestionsCached)->Arg(1024 * 1024);

void BM_BarQuestionsAfterCaretMove(benchmark::State& state) {
    Document doc(note_text(static_cast<std::size_t>(state.range(0))));
    std::size_t at = 12;
    for (auto _ : state) {
        doc.set_selection(Selection::caret(CharIdx(at)));
        at = at == 12 ? 13 : 12;
        for (const char* m : {"**", "*", "~~", "==", "`"})
            benchmark::DoNotOptimize(doc.marker_active(m));
    }
}
BENCHMARK(BM_BarQuestionsAfterCaretMove)->Arg(1024 * 1024);

void BM_EnterOnListItem(benchmark::State& state) {
    Document doc(note_text(static_cast<std::size_t>(state.range(0))));
    doc.set_selection(Selection::caret(doc.line_content_end(LineIdx(10))));
    for (auto _ : state) doc.insert_newline(true);
}
BENCHMARK(BM_EnterOnListItem)->Arg(64 * 1024)->Arg(1024 * 1024)->Unit(benchmark::kMillisecond);

void BM_BackspaceInColourSpan(benchmark::State& state) {
    Document doc(note_text(static_cast<std::size_t>(state.range(0))));
    for (auto _ : state) {
        doc.set_selection(Selection::caret(CharIdx(60)));
        doc.insert_text("y");
        doc.backspace(DeleteUnit::grapheme);
    }
}
BENCHMARK(BM_BackspaceInColourSpan)->Arg(1024 * 1024);

}  // namespace editing_bench
}  // namespace
