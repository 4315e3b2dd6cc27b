// The full-text corpus taken in by the window once its worker has read it, at 100,000 and
// 1,000,000 notes, in a process whose heap is set up as the window's is: the longest frame (the
// UI thread's CPU time) while the search stage takes the corpus into the index and counts the
// links to each note, while the palette then answers its first query (a word nearly every note
// holds), and the frame that closes the search and lets go of a hit for every note (goal:
// 16 ms or less at both sizes). The notes are a realistic vault's, mostly 1 to 4 KB of prose
// with a few links, read as the window's scan reads a folder vault's: the texts and filters go to
// the corpus's text store in the configuration home, a batch at a time. Counters: the frames the
// take-in and the query spread over, the heap the search index holds once it is in and the bytes
// its store holds, in MB (goal for the heap: 500 MB at 1,000,000 notes).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <memory>
#include <string>
#include <thread>

#include "app/frame/regions/palette_stage.h"
#include "app/frame/regions/regions_state.h"
#include "app/process/counting_allocator.h"
#include "app/process/record/app.h"
#include "app/process/vault/index_copy.h"
#include "core/search/search_index.h"
#include "core/search/text_store.h"
#include "core/vault/vault_index.h"
#include "fs/mem_fs.h"
#include "shared/alloc_counts.h"
#include "ui/kit/fonts/font_face.h"
#include "ui/kit/harness/harness.h"
#include "ui/kit/theme/theme.h"

namespace {
namespace search_refresh_bench {

using namespace tavrik;

constexpr const char* kWords[] = {"lantern", "harbour", "meeting", "river", "garden", "letter", "ferry", "window",
                                  "morning", "project", "budget", "draft", "winter", "kitchen", "station", "island"};

// A note of about `bytes` bytes: a heading, sentences of the words above, two links.
std::string note_text(int i, int notes, std::size_t bytes) {
    std::string text = "# Note " + std::to_string(i) + "\n\n";
    unsigned seed = static_cast<unsigned>(i) * 2654435761u;
    while (text.size() < bytes) {
        for (int w = 0; w < 12; ++w) {
            seed = seed * 1103515245u + 12345u;
            text += kWords[(seed >> 16) % 16];
            text += w == 11 ? ".\n" : " ";
        }
    }
    text += "See [[Note " + std::to_string((i + 1) % notes) + "]] and [[Note " + std::to_string((i * 7) % notes) + "]].\n";
    return text;
}

std::string note_path(int i) { return "/v/Folder " + std::to_string(i % 2000) + "/Note " + std::to_string(i) + ".md"; }

struct Corpus {
    std::shared_ptr<TextStore> store;  // none once it failed
    App app;
    SearchScanResult read;
    std::uint64_t heap_without_corpus = 0;  // the heap before the corpus was read
};

std::unique_ptr<Corpus> made_corpus(int notes) {
    auto c = std::make_unique<Corpus>();
    if (auto store = TextStore::create(index_file_path("/v")->parent_path())) c->store = std::move(store).value();
    c->app.search.set_text_store(c->store);
    c->app.fs = std::make_shared<MemFs>("/v");
    c->app.vault_path = "/v";
    for (int i = 0; i < notes; ++i) {
        NoteEntry entry;
        entry.links = {"Note " + std::to_string((i + 1) % notes), "Note " + std::to_string((i * 7) % notes)};
        std::sort(entry.links.begin(), entry.links.end());
        index_insert(c->app.index, note_path(i), std::move(entry));
    }
    c->heap_without_corpus = live_bytes();
    // Read on a worker, as the window's corpus is, so that its heap is the worker's.
    std::thread([&] {
        c->read.entries.reserve(static_cast<std::size_t>(notes));
        c->read.paths.reserve(static_cast<std::size_t>(notes));
        c->read.basis.store = c->store;
        std::size_t batch_from = 0;
        for (int i = 0; i < notes; ++i) {
            // Mostly 1 to 4 KB, one in twenty larger.
            const std::size_t bytes = i % 20 == 0 ? 12'000 : 1000 + static_cast<std::size_t>(i % 31) * 100;
            std::string path = note_path(i);
            c->read.paths.push_back(path_key(path));
            std::string text = note_text(i, notes, bytes);
            text.shrink_to_fit();  // as read from a file
            c->read.entries.emplace_back(path, build_search_entry(path, std::move(text),
                                                                  EntryTime{static_cast<std::uint64_t>(i) + 1, bytes}, nullptr));
            if (c->store && (c->read.entries.size() - batch_from == 300 || i + 1 == notes)) {
                std::vector<SearchEntry*> batch;
                for (std::size_t e = batch_from; e < c->read.entries.size(); ++e) batch.push_back(&c->read.entries[e].second);
                if (!c->store->keep(batch)) c->store.reset();
                batch_from = c->read.entries.size();
            }
        }
        std::sort(c->read.paths.begin(), c->read.paths.end());
    }).join();
    return c;
}

// The UI thread's CPU time in milliseconds: a frame's own cost, whatever else the machine runs.
double thread_ms() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

void BM_SearchRefreshLongestFrame(benchmark::State& state) {
    install_counting_allocator();
    const int notes = static_cast<int>(state.range(0));
    Harness h({.screen_size = {1280, 800}});
    double frames = 0, search_frames = 0, corpus_mb = 0, stored_mb = 0;
    for (auto _ : state) {
        std::unique_ptr<Corpus> c = made_corpus(notes);
        App& app = c->app;
        app.face = default_ui_face();
        app.theme = Theme::base_dark();
        RegionsState& regions = regions_state(app);
        regions.corpus_intake = ScanIntake{.result = std::move(c->read)};
        regions.corpus_vault = app.vault_serial;
        regions.corpus_stale = false;
        // The corpus is the index's as it stands: no refresh reads the (empty) file system
        // again while the search runs, which on a busy machine emptied the corpus mid-search.
        regions.corpus_index_generation = app.index.generation;
        regions.corpus_started = 0.0;
        // The palette's text search asked for the corpus.
        open_palette(app);
        app.palette->query = "/lantern";
        double longest = 0;
        frames = 0;
        while (!app.corpus_ready && frames < 1e6) {
            const double start = thread_ms();
            refresh_corpus_stage(app, 0.0);
            const double took = thread_ms() - start;
            longest = std::max(longest, took);
            ++frames;
        }
        // What the stage let go of is freed on its own thread: given a moment.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        corpus_mb = (static_cast<double>(live_bytes()) - static_cast<double>(c->heap_without_corpus)) / 1e6;
        stored_mb = c->store ? static_cast<double>(c->store->bytes()) / 1e6 : 0.0;
        // A benchmark that reports an error leaves its loop at once: the timing calls below would
        // stop the whole program.
        if (!c->store) {
            state.SkipWithError("the texts could not be stored");
            break;
        }
        if (!app.corpus_ready || app.search.entries().size() != static_cast<std::size_t>(notes)) {
            state.SkipWithError("the corpus was not taken in whole");
            break;
        }
        // The palette's first query then, a word nearly every note holds.
        search_frames = 0;
        do {
            h.advance(1.0 / 60.0);
            const double start = thread_ms();
            h.frame([&] {
                refresh_corpus_stage(app, 0.0);
                run_palette_stage(app, 0.0);
            });
            longest = std::max(longest, thread_ms() - start);
            ++search_frames;
        } while (!app.palette->text_search.valid && search_frames < 1e6);
        if (app.palette->text_search.hits.size() != 6) {
            const std::string found = "the search found " + std::to_string(app.palette->text_search.hits.size()) +
                                      " notes, not 6";
            state.SkipWithError(found.c_str());
            break;
        }
        // The search closes with a hit for every note cached.
        h.advance(1.0 / 60.0);
        const double start = thread_ms();
        h.frame([&] {
            app.palette.reset();
            refresh_corpus_stage(app, 0.0);
            run_palette_stage(app, 0.0);
        });
        longest = std::max(longest, thread_ms() - start);
        state.SetIterationTime(longest / 1000.0);
        state.PauseTiming();
        c.reset();
        state.ResumeTiming();
    }
    state.counters["frames"] = frames;
    state.counters["search_frames"] = search_frames;
    state.counters["corpus_MB"] = corpus_mb;
    state.counters["stored_MB"] = stored_mb;
}
BENCHMARK(BM_SearchRefreshLongestFrame)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)
    ->UseManualTime()->Iterations(1);

}  // namespace search_refresh_bench
}  // namespace
