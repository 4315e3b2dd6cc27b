// What a rename at 1,000,000 notes looks at on the UI thread before it rewrites a link: the notes
// whose links may name the moved note (three links a note, none naming it but a few).
#include <benchmark/benchmark.h>

#include <string>

#include "core/vault/index_queries.h"
#include "core/vault/vault_index.h"
#include "core/vault/vault_scan.h"

namespace {
namespace rename_bench {

using namespace tavrik;

const VaultIndex& million_notes() {
    static const VaultIndex index = [] {
        VaultIndex out;
        constexpr int kNotes = 1'000'000;
        out.entries.reserve(kNotes);
        out.paths.reserve(kNotes);
        for (int i = 0; i < kNotes; ++i) {
            NoteEntry entry;
            entry.links = {"Note " + std::to_string((i + 1) % kNotes), "Folder " + std::to_string(i % 100) + "/Index",
                           i % 100'000 == 7 ? "Target" : "Meeting " + std::to_string(i % 5000)};
            index_insert(out, "/v/Folder " + std::to_string(i % 100) + "/Note " + std::to_string(i) + ".md",
                         std::move(entry));
        }
        return out;
    }();
    return index;
}

void BM_LinkCandidatesOfAMillionNotes(benchmark::State& state) {
    const VaultIndex& index = million_notes();
    std::size_t found = 0;
    for (auto _ : state) found = link_candidates(index, "target").size();
    if (found != 10) state.SkipWithError("the candidates are not the notes that link to the target");
}
BENCHMARK(BM_LinkCandidatesOfAMillionNotes)->Unit(benchmark::kMillisecond)->UseRealTime();

// The stamps the rescan after the rename starts from, as the UI thread takes them.
void BM_RescanStampsOfAMillionNotes(benchmark::State& state) {
    const VaultIndex& index = million_notes();
    std::size_t count = 0;
    for (auto _ : state) count = index_stamp_rows(index).count;
    if (count != index.entries.size()) state.SkipWithError("the stamps are not every note's");
}
BENCHMARK(BM_RescanStampsOfAMillionNotes)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace rename_bench
}  // namespace
