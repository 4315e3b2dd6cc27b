// Vaults of 1,000, 10,000 and 100,000 generated notes (bench/large_vault.h): building the
// application record and opening the vault with its start-up index warm, plus the first frame
// (goal: 250 ms or less for 100,000 notes; the time per note at each size within 2x of the
// others), and with no index (the tree shown, the notes read on a worker); the start-up
// reader's folder listing and link lookup on their own; the index file's entries decoded for
// 100,000 and 1,000,000 notes made in memory; the heap the
// counting allocator holds and the resident size once settled (goal: a heap of 250 MB or less
// for 100,000 notes); the frames that must not grow with the vault: an idle frame, a sidebar
// scroll, a palette query (two queries in turn, and one typed a key per frame into a fresh
// palette) and a full-text search, at 10,000 and 100,000 notes (and the two searches taking
// turns, the larger held to the smaller measured beside it); and the counting allocator's
// own cost per new and delete beside the heap's. Frame times are the UI thread's CPU time.
#include <benchmark/benchmark.h>
#include <imgui.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <utility>

#include "app/frame/regions/palette_stage.h"
#include "app/frame/stages/update.h"
#include "app/launch/startup/app_new.h"
#include "app/process/counting_allocator.h"
#include "app/process/timing_seam.h"
#include "app/process/vault/index_copy.h"
#include "app/process/vault/startup_index.h"
#include "bench/large_vault.h"
#include "core/vault/chunk_pool.h"
#include "core/vault/state_writer.h"
#include "core/search/search_run.h"
#include "fs/disk_fs.h"
#include "shared/alloc_counts.h"
#include "ui/kit/harness/harness.h"

namespace {
namespace large_vault_bench {

using namespace tavrik;

LargeVault& vault_of(int notes) {
    static std::map<int, std::unique_ptr<LargeVault>> made;
    std::unique_ptr<LargeVault>& v = made[notes];
    if (!v) v = std::make_unique<LargeVault>(notes);
    return *v;
}

StartupIndex warm_index(const LargeVault& v) {
    reset_startup_index_for_tests();
    startup_index_job(v.folder);
    return *take_startup_index(v.folder);
}

void run_frame(Harness& h, App& app) {
    WindowFrame frame;
    frame.facts.focused = true;
    frame.facts.inner_size = ImVec2(1180, 760);
    frame.facts.on_monitor = true;
    h.frame([&] { update(app, h.gui(), frame); });
}

// The resident size in bytes, from /proc/self/status.
double resident_bytes() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr) * 1024.0;
    }
    return 0;
}

// An open vault whose scan has landed (and, when asked, its search corpus too), as a person
// sees it once settled. Frames come 20 ms apart on the harness's clock while the workers run.
struct Settled {
    Harness h{HarnessOptions{.screen_size = {1180, 760}}};
    std::unique_ptr<App> app;
    // The font atlas's pixels, part of the heap.
    double atlas_bytes = 0;

    Settled(LargeVault& v, bool corpus) {
        reset_startup_index_for_tests();
        store_startup_index(warm_index(v));
        RunOptions options;
        options.vault = v.folder;
        app = make_app(h.gui(), options);
        app->settings.welcome_seen = true;  // a returning person's window: the welcome tour stays closed
        if (corpus) app->corpus_wanted = true;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        for (int i = 0; std::chrono::steady_clock::now() < until; ++i) {
            h.advance(0.02);
            run_frame(h, *app);
            if (i > 3 && !app->scan_rx && (!corpus || app->corpus_ready)) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        for (int i = 0; i < 3; ++i) {
            h.advance(0.02);
            run_frame(h, *app);
        }
        wait_for_state_writes();
        // The atlas grows as glyphs are first drawn and the window keeps its pixels, as the
        // harness does: the heap counts them, and this says how much of it they are.
        for (const ImTextureData* tex : h.fonts().atlas()->TexList) atlas_bytes += tex->GetSizeInBytes();
    }
};

// Milliseconds of the named start-up step in this thread's record from step `first` on, summed.
double step_ms(std::string_view name, std::size_t first) {
    double ms = 0;
    const std::vector<StartupStep> steps = startup_steps();
    for (std::size_t i = first; i < steps.size(); ++i) {
        if (steps[i].name == name) ms += steps[i].ms;
    }
    return ms;
}

// First, so that no earlier benchmark's workers are still holding their heap.
void BM_SettledHeap(benchmark::State& state) {
    install_counting_allocator();
    const int notes = static_cast<int>(state.range(0));
    LargeVault& v = vault_of(notes);
    for (auto _ : state) {
        Settled s(v, false);
        state.counters["heap_MB"] = static_cast<double>(live_bytes()) / 1e6;
        state.counters["resident_MB"] = resident_bytes() / 1e6;
        state.counters["atlas_MB"] = s.atlas_bytes / 1e6;
        // What each part holds: the heap each gives back when emptied, one after another.
        auto share = [&](const char* name, auto&& empty) {
            const double before = static_cast<double>(live_bytes());
            empty();
            state.counters[name] = (before - static_cast<double>(live_bytes())) / 1e6;
        };
        share("index_MB", [&] { s.app->index = VaultIndex{}; });
        share("links_MB", [&] { s.app->links = LinkLookup{}; });
        share("tree_MB", [&] { s.app->tree = VaultTree{}; });
        share("search_MB", [&] { s.app->search = SearchIndex{}; });
        share("rest_MB", [&] { s.app.reset(); });
    }
}
BENCHMARK(BM_SettledHeap)->Arg(1)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(1)
    ->UseRealTime();

// Times the application record's building with the vault opened in it (the time shown) and,
// as counters, the two steps of the app's own start-up log it is made of, the first frame,
// and the open step's time per note, each a mean over the iterations. The start-up reader is
// spawned at the same moment as the building starts, so the opening waits for all of its work;
// the program spawns it before making its window, which gives the reader a head start.
void BM_BuildAndOpenWarm(benchmark::State& state) {
    install_counting_allocator();
    const int notes = static_cast<int>(state.range(0));
    LargeVault& v = vault_of(notes);
    { Settled once(v, false); }  // leaves the vault's index file written
    RunOptions options;
    options.vault = v.folder;
    double set_up = 0, open = 0, first_frame = 0, allocations = 0;
    for (auto _ : state) {
        state.PauseTiming();
        reset_startup_index_for_tests();
        const std::size_t steps_before = startup_steps().size();
        auto h = std::make_unique<Harness>(HarnessOptions{.screen_size = {1180, 760}});
        const std::uint64_t allocated_before = thread_alloc_counts().allocations;
        state.ResumeTiming();
        spawn_startup_index(v.folder);
        std::unique_ptr<App> app = make_app(h->gui(), options);
        state.PauseTiming();
        allocations += static_cast<double>(thread_alloc_counts().allocations - allocated_before);
        set_up += step_ms("set tavrik up", steps_before);
        open += step_ms("open the vault", steps_before);
        const auto frame_start = std::chrono::steady_clock::now();
        run_frame(*h, *app);
        first_frame += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - frame_start).count();
        app.reset();
        h.reset();
        wait_for_state_writes();
        state.ResumeTiming();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["set_up_ms"] = set_up / n;
    state.counters["open_ms"] = open / n;
    state.counters["first_frame_ms"] = first_frame / n;
    state.counters["open_us_per_note"] = open / n * 1000.0 / notes;
    state.counters["allocations"] = allocations / n;
}
BENCHMARK(BM_BuildAndOpenWarm)->Arg(1'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)
    ->Iterations(3)->UseRealTime();

// The index file's entries decoded into an index, as the start-up reader decodes them, for
// 100,000 and 1,000,000 notes made in memory like the generated vaults' (a path in one of six
// folders, its stamp, a tag, two links and a title). The time is the clock's over the decode;
// the index is let go of outside it.
std::string encoded_entries(int notes) {
    VaultIndex index;
    std::vector<NoteEntry> entries;
    entries.reserve(static_cast<std::size_t>(notes));
    for (int i = 0; i < notes; ++i) {
        NoteEntry entry;
        entry.stamp = FileStamp{1'700'000'000'000'000'000ull + static_cast<std::uint64_t>(i) * 1000, 300};
        entry.tags = {"topic" + std::to_string(i % 50)};
        entry.links = {"Note " + std::to_string((i + 1) % notes), "Note " + std::to_string((i * 7) % notes)};
        std::sort(entry.links.begin(), entry.links.end());
        entry.links.erase(std::unique(entry.links.begin(), entry.links.end()), entry.links.end());
        entry.title = "Note " + std::to_string(i);
        entry.path = std::make_shared<const std::string>("/home/someone/notes/vault-" + std::to_string(notes) +
                                                         "/Folder " + std::to_string(i % 6) + "/Note " +
                                                         std::to_string(i) + ".md");
        entries.push_back(std::move(entry));
    }
    index_insert_all(index, std::move(entries));
    IndexEntriesBody body = encode_index_entries(index);
    IndexInput input;
    input.root = "/home/someone/notes";
    IndexSection section;
    section.bytes = std::move(body.bytes);
    section.strings = std::move(body.strings);
    section.id = kIndexEntriesRecord;
    section.version = kIndexEntriesVersion;
    input.sections.push_back(std::move(section));
    input.threshold = UINT64_MAX;  // the entries inside the file
    return encode_index(std::move(input)).bytes;
}

void BM_DecodeIndexEntries(benchmark::State& state) {
    const int notes = static_cast<int>(state.range(0));
    const std::string bytes = encoded_entries(notes);
    std::size_t decoded = 0;
    for (auto _ : state) {
        VaultIndex index = index_from_bytes(bytes, "/home/someone/notes", "/home/someone/notes");
        state.PauseTiming();
        decoded = index.entries.size();
        index = VaultIndex{};
        state.ResumeTiming();
    }
    if (decoded != static_cast<std::size_t>(notes)) state.SkipWithError("the index came out short");
    state.counters["file_MB"] = static_cast<double>(bytes.size()) / 1e6;
}
BENCHMARK(BM_DecodeIndexEntries)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Iterations(5)
    ->UseRealTime();

// The start-up reader's second thread on its own: the folder tree read by three threads, as the
// reader reads it, with the link lookup's keys made on them and its tables filled after.
void BM_TreeAndLinks(benchmark::State& state) {
    install_counting_allocator();
    LargeVault& v = vault_of(static_cast<int>(state.range(0)));
    DiskFs fs(v.folder);
    for (auto _ : state) {
        VaultTreeLinks read = read_vault_tree_with_links(fs, v.folder, 3);
        state.PauseTiming();
        read = VaultTreeLinks{};
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TreeAndLinks)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// A first start: no start-up index, so the tree is read and shown while the notes are read on
// a worker (not timed).
void BM_BuildAndOpenNoIndex(benchmark::State& state) {
    install_counting_allocator();
    const int notes = static_cast<int>(state.range(0));
    LargeVault& v = vault_of(notes);
    RunOptions options;
    options.vault = v.folder;
    for (auto _ : state) {
        state.PauseTiming();
        reset_startup_index_for_tests();
        if (std::optional<std::filesystem::path> file = index_file_path(v.folder)) std::filesystem::remove(*file);
        auto h = std::make_unique<Harness>(HarnessOptions{.screen_size = {1180, 760}});
        state.ResumeTiming();
        std::unique_ptr<App> app = make_app(h->gui(), options);
        run_frame(*h, *app);
        state.PauseTiming();
        if (app->tree.nodes.empty()) state.SkipWithError("no tree on the first frame");
        app.reset();
        h.reset();
        wait_for_state_writes();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BuildAndOpenNoIndex)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(3)
    ->UseRealTime();

void BM_IdleFrame(benchmark::State& state) {
    install_counting_allocator();
    Settled s(vault_of(static_cast<int>(state.range(0))), false);
    for (auto _ : state) {
        s.h.advance(0.02);
        run_frame(s.h, *s.app);
    }
}
BENCHMARK(BM_IdleFrame)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMicrosecond);

// The sidebar's tree scrolled while the pointer is over it: fifteen frames down, fifteen up.
void BM_SidebarScrollFrame(benchmark::State& state) {
    install_counting_allocator();
    Settled s(vault_of(static_cast<int>(state.range(0))), false);
    int turn = 0;
    for (auto _ : state) {
        s.h.advance(0.02);
        s.h.pointer_move(ImVec2(120, 400));
        s.h.push(InputEvent::scroll({0.0f, turn++ % 30 < 15 ? -200.0f : 200.0f}));
        run_frame(s.h, *s.app);
    }
}
BENCHMARK(BM_SidebarScrollFrame)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMicrosecond);

void BM_PaletteQueryFrame(benchmark::State& state) {
    install_counting_allocator();
    Settled s(vault_of(static_cast<int>(state.range(0))), false);
    open_palette(*s.app);
    if (!s.app->palette) {
        state.SkipWithError("no palette");
        return;
    }
    const char* queries[] = {"note 4", "note 45"};
    int turn = 0;
    for (auto _ : state) {
        s.app->palette->query = queries[turn++ % 2];
        s.h.advance(0.05);
        run_frame(s.h, *s.app);
    }
}
BENCHMARK(BM_PaletteQueryFrame)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMicrosecond);

// A query typed one key per frame into a freshly opened palette: the first key scores every
// note, each later one only the notes the query before it matched. The time is of all eight frames.
void BM_PaletteTypingFrame(benchmark::State& state) {
    install_counting_allocator();
    Settled s(vault_of(static_cast<int>(state.range(0))), false);
    const char* typed[] = {"n", "no", "not", "note", "note ", "note 4", "note 45", "note 456"};
    for (auto _ : state) {
        open_palette(*s.app);
        for (const char* query : typed) {
            s.app->palette->query = query;
            s.h.advance(0.05);
            run_frame(s.h, *s.app);
        }
    }
}
BENCHMARK(BM_PaletteTypingFrame)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

void BM_FullTextSearch(benchmark::State& state) {
    install_counting_allocator();
    Settled s(vault_of(static_cast<int>(state.range(0))), true);
    const std::optional<std::string> root = s.app->vault_path->string();
    std::size_t hits = 0;
    // The first query after the corpus lands puts the entries in path order once; not timed.
    benchmark::DoNotOptimize(search_vault(s.app->search, root, "lantern42 ferry", 50, &s.app->index));
    for (auto _ : state) {
        SearchResults found = search_vault(s.app->search, root, "lantern42 ferry", 50, &s.app->index);
        hits = found.size();
        benchmark::DoNotOptimize(hits);
    }
    if (hits == 0) state.SkipWithError("the search found nothing");
}
BENCHMARK(BM_FullTextSearch)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same search at 100,000 notes and at 10,000, taking turns within each iteration (the order
// turning each time), so that a busy machine slows both alike: the time is the 100,000-note
// search's, and the counter search_10000_ms the 10,000-note one's mean over the same iterations.
void BM_FullTextSearchTenfold(benchmark::State& state) {
    install_counting_allocator();
    Settled small(vault_of(10'000), true);
    Settled large(vault_of(100'000), true);
    auto search = [](Settled& s) {
        const std::optional<std::string> root = s.app->vault_path->string();
        const auto began = std::chrono::steady_clock::now();
        SearchResults found = search_vault(s.app->search, root, "lantern42 ferry", 50, &s.app->index);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        benchmark::DoNotOptimize(found);
        return std::pair(seconds, found.size());
    };
    // The first query after a corpus lands puts its entries in path order once; not timed.
    (void)search(small);
    (void)search(large);
    double small_seconds = 0;
    std::size_t hits = 0;
    bool small_first = true;
    for (auto _ : state) {
        double small_time = 0, large_time = 0;
        if (small_first) small_time = search(small).first;
        std::tie(large_time, hits) = search(large);
        if (!small_first) small_time = search(small).first;
        small_first = !small_first;
        state.SetIterationTime(large_time);
        small_seconds += small_time;
    }
    if (hits == 0) state.SkipWithError("the search found nothing");
    state.counters["search_10000_ms"] = small_seconds * 1e3 / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FullTextSearchTenfold)->Unit(benchmark::kMillisecond)->UseManualTime();

// One call of the kept threads' pool: 24 tasks of `ns` nanoseconds each on 4 threads, one
// call after another (the threads still awake) and each alone after a pause (asleep).
void BM_ChunkPoolCall(benchmark::State& state) {
    const auto ns = std::chrono::nanoseconds(state.range(0));
    const bool alone = state.range(1) != 0;
    std::atomic<std::size_t> sum{0};
    const std::function<void(std::size_t)> task = [&](std::size_t c) {
        const auto until = std::chrono::steady_clock::now() + ns;
        while (std::chrono::steady_clock::now() < until) {
        }
        sum.fetch_add(c, std::memory_order_relaxed);
    };
    for (auto _ : state) {
        if (alone) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        const auto began = std::chrono::steady_clock::now();
        if (!run_on_chunk_pool(24, task, 4)) {
            state.SkipWithError("the pool keeps no threads");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count());
    }
}
BENCHMARK(BM_ChunkPoolCall)
    ->ArgNames({"ns", "alone"})
    ->Args({0, 0})
    ->Args({12'000, 0})
    ->Args({0, 1})
    ->Args({12'000, 1})
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime();

// The counting allocator's own cost: a counted new and delete beside the heap's malloc and
// free of the same size, on one thread and on four at once (no cache line shared between them).
void BM_CountedNewDelete(benchmark::State& state) {
    install_counting_allocator();
    for (auto _ : state) {
        auto* p = new std::uint64_t[8];
        benchmark::DoNotOptimize(p);
        delete[] p;
    }
}
BENCHMARK(BM_CountedNewDelete)->Threads(1)->Threads(4);

void BM_PlainMallocFree(benchmark::State& state) {
    for (auto _ : state) {
        void* p = std::malloc(64);
        benchmark::DoNotOptimize(p);
        std::free(p);
    }
}
BENCHMARK(BM_PlainMallocFree)->Threads(1)->Threads(4);

}  // namespace large_vault_bench
}  // namespace
