// The shell's hot paths: scoring 10,000 notes for one keystroke in the palette (target: 3 ms
// or less), one palette frame over that vault (CPU time), the first and the next key typed into
// a palette opened on a million notes, and one post_notice.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "core/vault/vault_index.h"
#include "ui/kit/fonts/font_face.h"
#include "ui/kit/harness/harness.h"
#include "ui/shell/notices/notice_center.h"
#include "ui/shell/palette/palette_overlay.h"
#include "ui/shell/palette/palette_results.h"
#include "ui/kit/theme/theme.h"

namespace {
namespace ui_shell_bench {

using namespace tavrik;

constexpr int kNotes = 10'000;

struct Vault {
    VaultIndex index;
    std::vector<PaletteNote> notes;
    std::vector<std::filesystem::path> recent;

    Vault() {
        const char* words[] = {"meeting", "plan",  "draft",     "review",
                               "journal", "ideas", "Überblick", "reading"};
        for (int i = 0; i < kNotes; ++i) {
            const std::string name = std::string(words[i % 8]) + " " + std::to_string(i);
            const std::filesystem::path path = std::filesystem::path("/vault") /
                                               ("folder " + std::to_string(i % 40)) /
                                               (name + ".md");
            index_insert(index, path, build_note_entry(""));
            notes.push_back({path, name});
        }
        for (int i = 0; i < 20; ++i) recent.push_back(notes[static_cast<std::size_t>(i * 7)].path);
    }
};

Vault& vault() {
    static Vault v;
    return v;
}

std::vector<PreparedNote> prepared_of(const Vault& v) {
    std::vector<PreparedNote> out(v.notes.size());
    for (std::size_t i = 0; i < out.size(); ++i) prepare_note(out[i], v.notes[i], "/vault", v.index);
    return out;
}

// Every note scored for a fresh query, as typing one more character does (the notes' candidate
// texts are made once while the notes stay the same).
void BM_ScoreNotesPerKeystroke(benchmark::State& state) {
    Vault& v = vault();
    const std::vector<PreparedNote> prepared = prepared_of(v);
    const char* queries[] = {"m", "me", "mee", "meet", "meeti", "plan 12", "f3/rev", "über"};
    std::size_t q = 0;
    for (auto _ : state) {
        NoteScoring scoring(queries[q++ % 8], v.recent, "/vault", v.index);
        int matched = 0;
        for (std::size_t i = 0; i < v.notes.size(); ++i)
            matched += palette_score(scoring, v.notes[i], prepared[i]).has_value();
        benchmark::DoNotOptimize(matched);
    }
    state.SetItemsProcessed(state.iterations() * kNotes);
}
BENCHMARK(BM_ScoreNotesPerKeystroke)->Unit(benchmark::kMillisecond);

// The candidate texts of every note, made again when the notes change.
void BM_PrepareNoteCandidates(benchmark::State& state) {
    Vault& v = vault();
    for (auto _ : state) benchmark::DoNotOptimize(prepared_of(v).size());
}
BENCHMARK(BM_PrepareNoteCandidates)->Unit(benchmark::kMillisecond);

// The rows the palette builds for a changed query with the notes unchanged: scoring, ranking
// the ten best, row texts.
void BM_PaletteResultsPerKeystroke(benchmark::State& state) {
    Vault& v = vault();
    PaletteState palette;
    const char* queries[] = {"m", "me", "mee", "meet", "meeti", "plan 12", "f3/rev", "über"};
    std::size_t q = 0;
    for (auto _ : state) {
        palette.query = queries[q++ % 8];
        const PaletteSources sources{v.recent, v.notes, v.index, "/vault", {},
                                     {},       nullptr, false,   1,        q};
        benchmark::DoNotOptimize(palette_results(palette, sources).size());
    }
}
BENCHMARK(BM_PaletteResultsPerKeystroke)->Unit(benchmark::kMillisecond);

// One palette frame with unchanged rows (the result cache holds), drawn headless.
void BM_PaletteFrame(benchmark::State& state) {
    Vault& v = vault();
    Harness h({.screen_size = {1280, 800}});
    Theme theme = Theme::base_dark();
    FontFace face = default_ui_face();
    KitContext kit{theme, face};
    PaletteState palette;
    palette.query = "meet";
    const PaletteSources sources{v.recent, v.notes, v.index, "/vault", {},
                                 {},       nullptr, false,   1,        1};
    for (int i = 0; i < 3; ++i) h.frame([&] { palette_overlay(palette, sources, kit); });
    for (auto _ : state) {
        h.advance(1.0 / 60.0);
        h.frame([&] { benchmark::DoNotOptimize(palette_overlay(palette, sources, kit)); });
    }
}
BENCHMARK(BM_PaletteFrame)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

// A million notes in twenty thousand folders: paths and tree names only, as the palette reads
// them (the index is empty, so no note has a colour or tags).
struct MillionNotes {
    VaultIndex index;
    std::vector<PaletteNote> notes;
    std::vector<std::filesystem::path> recent;

    MillionNotes() {
        const char* words[] = {"meeting", "plan", "draft", "review", "journal", "ideas", "Überblick", "reading"};
        notes.reserve(1'000'000);
        for (int i = 0; i < 1'000'000; ++i) {
            std::string name = std::string(words[i % 8]) + " " + std::to_string(i);
            std::string path = "/vault/folder " + std::to_string(i % 20'000) + "/" + name + ".md";
            notes.push_back({std::move(path), std::move(name)});
        }
        for (int i = 0; i < 20; ++i) recent.emplace_back(notes[static_cast<std::size_t>(i * 7919)].path);
    }
};

// The palette's frame for the first key typed once it has opened (its empty query's first
// frame, untimed): a fresh run over every note, scored for at most its frame's share.
void BM_PaletteFirstKeyMillionNotes(benchmark::State& state) {
    static const MillionNotes v;
    const PaletteSources sources{v.recent, v.notes, v.index, "/vault", {}, {}, nullptr, false, 1, 1};
    for (auto _ : state) {
        state.PauseTiming();
        auto palette = std::make_unique<PaletteState>();
        palette_results(*palette, sources);
        palette->query = "m";
        state.ResumeTiming();
        benchmark::DoNotOptimize(palette_results(*palette, sources).size());
        state.PauseTiming();
        palette.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PaletteFirstKeyMillionNotes)->Unit(benchmark::kMillisecond)->UseRealTime();

// The frame of the next key once the first key's run over a million notes is complete: only the
// notes that query matched (here nearly all) are scored again.
void BM_PaletteNextKeyMillionNotes(benchmark::State& state) {
    static const MillionNotes v;
    const PaletteSources sources{v.recent, v.notes, v.index, "/vault", {}, {}, nullptr, false, 1, 1};
    PaletteState palette;
    palette.query = "e";
    // A frame scores at least one piece of 500 notes, so 2,000 frames end any run.
    for (int frame = 0; frame < 2500 && (frame == 0 || palette.results.scoring); ++frame) palette_results(palette, sources);
    if (palette.results.scoring) {
        state.SkipWithError("the first key's run did not end");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        palette.query = "e";
        palette_results(palette, sources);
        palette.query = "er";
        state.ResumeTiming();
        benchmark::DoNotOptimize(palette_results(palette, sources).size());
    }
}
BENCHMARK(BM_PaletteNextKeyMillionNotes)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PostNotice(benchmark::State& state) {
    NoticeCenter center;
    const NoticeSender sender = notice_center_handle(center);
    std::size_t posted = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(post_notice(sender, Notice::info("Saved 3 notes")));
        if (++posted % 4096 == 0) {
            state.PauseTiming();
            age_notices(center, 0.0);
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_PostNotice);

}  // namespace ui_shell_bench
}  // namespace

