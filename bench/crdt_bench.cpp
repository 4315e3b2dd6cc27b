// The page document: replacing the text of a 1 MB note per keystroke (goal: at most 1 ms), a
// snapshot with 100,000 edits of history imported and exported, a whole rewrite under the
// 50 ms difference deadline, and the memory a 1 MB note's document takes.

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <random>

#include "bench/megabyte_note.h"
#include "crdt/page_doc.h"

using namespace tavrik::crdt;

namespace {

PageDoc note_doc(const std::string& text) {
    PageDoc page = new_page_doc();
    replace_page_text(page, text);
    return page;
}

// A document built by 100,000 single edits: typing at a caret that jumps every 20 keystrokes
// or so, with a backspace now and then.
const std::vector<std::uint8_t>& history_snapshot() {
    static const std::vector<std::uint8_t> snapshot = [] {
        PageDoc page = new_page_doc();
        std::mt19937 rng(3);
        std::string text;
        std::size_t caret = 0;
        for (int k = 0; k < 100000; ++k) {
            if (rng() % 20 == 0) caret = text.empty() ? 0 : rng() % (text.size() + 1);
            if (caret > 0 && rng() % 6 == 0) {
                text.erase(--caret, 1);
            } else {
                text.insert(caret++, 1, static_cast<char>('a' + rng() % 26));
            }
            replace_page_text(page, text);
        }
        return page_snapshot(page);
    }();
    return snapshot;
}

}  // namespace

static void BM_CrdtKeystrokeInMegabyteNote(benchmark::State& state) {
    std::string text = megabyte_note();
    PageDoc page = note_doc(text);
    std::size_t at = text.size() / 2;
    for (auto _ : state) {
        text.insert(at++, 1, 'k');
        benchmark::DoNotOptimize(replace_page_text(page, text));
    }
}
BENCHMARK(BM_CrdtKeystrokeInMegabyteNote)->Unit(benchmark::kMicrosecond);

static void BM_CrdtImportHistorySnapshot(benchmark::State& state) {
    const auto& snapshot = history_snapshot();
    for (auto _ : state) benchmark::DoNotOptimize(load_page_snapshot(snapshot));
    state.counters["snapshot_bytes"] = static_cast<double>(snapshot.size());
}
BENCHMARK(BM_CrdtImportHistorySnapshot)->Unit(benchmark::kMillisecond);

static void BM_CrdtExportHistorySnapshot(benchmark::State& state) {
    auto page = load_page_snapshot(history_snapshot());
    for (auto _ : state) benchmark::DoNotOptimize(page_snapshot(*page));
}
BENCHMARK(BM_CrdtExportHistorySnapshot)->Unit(benchmark::kMillisecond);

static void BM_CrdtWholeRewriteWithDeadline(benchmark::State& state) {
    const std::string before = megabyte_note();
    std::string after = megabyte_note("A different closing line for every block.\n");
    for (auto& c : after) {
        if (c == 'e') c = 'E';
    }
    for (auto _ : state) {
        state.PauseTiming();
        PageDoc page = note_doc(before);
        state.ResumeTiming();
        benchmark::DoNotOptimize(replace_page_text(page, after, std::chrono::milliseconds(50)));
    }
}
BENCHMARK(BM_CrdtWholeRewriteWithDeadline)->Unit(benchmark::kMillisecond)->Iterations(3);

static void BM_CrdtMemoryOfMegabyteNote(benchmark::State& state) {
    const std::string text = megabyte_note();
    std::size_t used = 0;
    for (auto _ : state) {
        const std::size_t before = mallinfo2().uordblks;
        PageDoc page = note_doc(text);
        used = mallinfo2().uordblks - before;
        benchmark::DoNotOptimize(page);
    }
    state.counters["bytes_per_text_byte"] = static_cast<double>(used) / static_cast<double>(text.size());
    state.counters["heap_bytes"] = static_cast<double>(used);
}
BENCHMARK(BM_CrdtMemoryOfMegabyteNote)->Unit(benchmark::kMillisecond)->Iterations(1);

// A keystroke in the middle of the note that 100,000 edits made: the walk to the caret passes
// the items that history left.
static void BM_CrdtKeystrokeAfterLongHistory(benchmark::State& state) {
    auto page = load_page_snapshot(history_snapshot());
    std::string text = page_text(*page);
    std::size_t at = text.size() / 2;
    std::size_t items = 0;
    for (const auto& [client, structs] : page->doc.clients) items += structs.size();
    for (auto _ : state) {
        text.insert(at++, 1, 'k');
        benchmark::DoNotOptimize(replace_page_text(*page, text));
    }
    state.counters["items"] = static_cast<double>(items);
}
BENCHMARK(BM_CrdtKeystrokeAfterLongHistory)->Unit(benchmark::kMicrosecond);
