// Spelling: reading the system's en_US dictionary, one frame's batch of 400 new words,
// suggestions for a long misspelling, and the per-frame lookups of 2,000 known words
// (target: at most 0.2 ms for the 2,000).

#include <benchmark/benchmark.h>

#include "spell/dictionary_speller.h"
#include "spell/spell_service.h"

#include <memory>
#include <string>
#include <vector>

namespace {
namespace spell_bench {

constexpr const char* kEnglishAff = "/usr/share/hunspell/en_US.aff";

std::unique_ptr<tavrik::DictionarySpeller> english(benchmark::State& state) {
    auto speller = tavrik::read_dictionary_text("en_US", kEnglishAff);
    if (!speller.ok()) {
        state.SkipWithError(speller.error().c_str());
        return nullptr;
    }
    return std::move(speller.value());
}

// Plausible words, some misspelt, each distinct.
std::vector<std::string> words(std::size_t count, std::size_t salt) {
    static const char* stems[] = {"note", "vault", "recieve", "link", "teh", "board", "drawing", "serach", "template", "dialy"};
    std::vector<std::string> out;
    out.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        std::string w = stems[i % 10];
        std::size_t n = i / 10 + salt * count;
        do {
            w.push_back(static_cast<char>('a' + n % 26));
            n /= 26;
        } while (n);
        out.push_back(std::move(w));
    }
    return out;
}

void BM_ReadEnglishDictionary(benchmark::State& state) {
    for (auto _ : state) {
        auto speller = english(state);
        benchmark::DoNotOptimize(speller);
    }
    state.SetLabel("ms per read");
}
BENCHMARK(BM_ReadEnglishDictionary)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_FrameBatchOf400Words(benchmark::State& state) {
    auto speller = english(state);
    if (!speller) return;
    tavrik::SpellService service = tavrik::new_spell_service(tavrik::MainSpellerReady{std::move(speller)});
    std::size_t round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const auto batch = words(tavrik::kSpellBatchWords, round++);
        for (const auto& w : batch) service.check_word(w);
        state.ResumeTiming();
        benchmark::DoNotOptimize(service.install_dictionaries());
    }
}
BENCHMARK(BM_FrameBatchOf400Words)->Unit(benchmark::kMillisecond);

void BM_SuggestLongMisspelling(benchmark::State& state) {
    auto speller = english(state);
    if (!speller) return;
    std::string word;
    while (word.size() < static_cast<std::size_t>(state.range(0))) word += "recievingnotificaton";
    word.resize(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(speller->suggest(word));
}
BENCHMARK(BM_SuggestLongMisspelling)->Arg(12)->Arg(40)->Arg(100)->Arg(360)->Unit(benchmark::kMillisecond);

void BM_CheckWord2000Cached(benchmark::State& state) {
    auto speller = english(state);
    if (!speller) return;
    tavrik::SpellService service = tavrik::new_spell_service(tavrik::MainSpellerReady{std::move(speller)});
    const auto known = words(2000, 7);
    for (const auto& w : known) service.check_word(w);
    while (service.pending_count() > 0) service.install_dictionaries();
    for (auto _ : state) {
        for (const auto& w : known) benchmark::DoNotOptimize(service.check_word(w));
    }
}
BENCHMARK(BM_CheckWord2000Cached)->Unit(benchmark::kMicrosecond);

}  // namespace spell_bench
}  // namespace
