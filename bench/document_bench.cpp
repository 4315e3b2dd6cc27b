// One keystroke through the Document's edit commit on a 1 MB note, against copying the note's
// whole text: a keystroke must cost a small fraction of a copy.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "core/document/document.h"

namespace {
namespace document_bench {

using namespace tavrik;

std::string note_text(std::size_t bytes) {
    std::string s;
    s.reserve(bytes + 64);
    int n = 0;
    while (s.size() < bytes) s += "- item " + std::to_string(n++) + " with some words in it\n";
    return s;
}

void BM_KeystrokeOn1MBNote(benchmark::State& state) {
    Document doc(note_text(1024 * 1024));
    doc.set_selection(Selection::caret(CharIdx(doc.len_chars().value / 2)));
    for (auto _ : state) {
        CharIdx at = doc.selections()[0].head;
        doc.apply_edit({TextChange{"x", at, at}}, {Selection::caret(at + 1)}, StepKind::insert);
    }
}
BENCHMARK(BM_KeystrokeOn1MBNote);

void BM_BackspaceOn1MBNote(benchmark::State& state) {
    Document doc(note_text(1024 * 1024));
    doc.set_selection(Selection::caret(doc.len_chars()));
    for (auto _ : state) {
        CharIdx at = doc.selections()[0].head;
        if (at.value == 0) state.SkipWithError("ran out of text");
        doc.apply_edit({TextChange{"", at - 1, at}}, {Selection::caret(at - 1)}, StepKind::delete_);
    }
}
BENCHMARK(BM_BackspaceOn1MBNote);

void BM_CopyWhole1MBNote(benchmark::State& state) {
    Document doc(note_text(1024 * 1024));
    for (auto _ : state) {
        std::string text = doc.rope().to_string();
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_CopyWhole1MBNote);

void BM_UndoRedoOn1MBNote(benchmark::State& state) {
    Document doc(note_text(1024 * 1024));
    doc.set_selection(Selection::caret(CharIdx(1000)));
    doc.apply_edit({TextChange{"word", CharIdx(1000), CharIdx(1000)}},
                   {Selection::caret(CharIdx(1004))}, StepKind::insert);
    for (auto _ : state) {
        doc.undo();
        doc.redo();
    }
}
BENCHMARK(BM_UndoRedoOn1MBNote);

}  // namespace document_bench
}  // namespace
