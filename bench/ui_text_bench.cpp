// Laying out a 1 MB text: wrapped paragraphs in one proportional section, as one text and
// paragraph by paragraph through the layout cache as the editor lays out lines; the re-layout
// after one keystroke, which lays out only the paragraph it changed; and the text hit-tested by
// position.

#include <benchmark/benchmark.h>

#include <string>

#include <string_view>
#include <vector>

#include "ui/kit/text/galley.h"
#include "ui/kit/text/galley_cache.h"

namespace {
namespace ui_text_bench {

std::string megabyte_of_text() {
    const std::string paragraph =
        "Notes are plain Markdown files in a folder; the editor shows their formatting while the "
        "file stays plain text. Caf\xC3\xA9, na\xC3\xAFve, \xCE\xB1\xCE\xB2\xCE\xB3 and a long word: "
        "internationalisation.\n";
    std::string text;
    while (text.size() < 1024 * 1024) text += paragraph;
    return text;
}

tavrik::FontRegistry& fonts() {
    static tavrik::FontRegistry registry;
    static bool built = [] {
        (void)registry.rebuild();
        // Warm the atlas with every character of the text.
        tavrik::layout(registry, tavrik::LayoutJob::simple(megabyte_of_text().substr(0, 4096), {}, 600.0f));
        (void)registry.rebuild();
        return true;
    }();
    (void)built;
    return registry;
}

void BM_LayoutMegabyteWrapped(benchmark::State& state) {
    const std::string text = megabyte_of_text();
    tavrik::FontRegistry& registry = fonts();
    for (auto _ : state) {
        auto galley = tavrik::layout(registry, tavrik::LayoutJob::simple(text, {}, 600.0f));
        benchmark::DoNotOptimize(galley);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_LayoutMegabyteWrapped)->Unit(benchmark::kMillisecond);

// The megabyte's paragraphs, each made different by its number.
std::vector<std::string> paragraphs_of(const std::string& text) {
    std::vector<std::string> out;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        end = end == std::string::npos ? text.size() : end + 1;
        out.push_back(std::to_string(out.size() + 1) + ". " + text.substr(at, end - at));
        at = end;
    }
    return out;
}

// Every paragraph through the cache once, as on a pass: returns how many were laid out afresh.
std::uint64_t lay_out_paragraphs(tavrik::GalleyCache& cache, tavrik::FontRegistry& registry,
                                 const std::vector<std::string>& paragraphs, std::uint64_t pass) {
    const std::uint64_t before = cache.layouts();
    for (const std::string& p : paragraphs)
        benchmark::DoNotOptimize(cache.layout(registry, tavrik::LayoutJob::simple(p, {}, 600.0f), pass));
    return cache.layouts() - before;
}

void BM_LayoutMegabyteByParagraph(benchmark::State& state) {
    const std::vector<std::string> paragraphs = paragraphs_of(megabyte_of_text());
    tavrik::FontRegistry& registry = fonts();
    std::uint64_t laid = 0;
    for (auto _ : state) {
        tavrik::GalleyCache cache;
        laid = lay_out_paragraphs(cache, registry, paragraphs, 1);
    }
    if (laid != paragraphs.size()) state.SkipWithError("paragraphs were not all laid out");
    state.counters["paragraphs_laid_out"] = static_cast<double>(laid);
}
BENCHMARK(BM_LayoutMegabyteByParagraph)->Unit(benchmark::kMillisecond);

// One character typed into a paragraph in the middle, then every paragraph asked for again.
void BM_KeystrokeRelayoutInMegabyte(benchmark::State& state) {
    std::vector<std::string> paragraphs = paragraphs_of(megabyte_of_text());
    tavrik::FontRegistry& registry = fonts();
    tavrik::GalleyCache cache;
    std::uint64_t pass = 1;
    (void)lay_out_paragraphs(cache, registry, paragraphs, pass);
    std::string& edited = paragraphs[paragraphs.size() / 2];
    std::uint64_t laid = 0;
    const std::string before = edited;
    for (auto _ : state) {
        // Typed, then deleted: each pass sees a text the pass before did not.
        if (edited == before) edited.insert(edited.size() / 2, 1, 'x');
        else edited = before;
        laid = lay_out_paragraphs(cache, registry, paragraphs, ++pass);
    }
    if (laid != 1) state.SkipWithError("a keystroke laid out more than its paragraph");
    state.counters["paragraphs_laid_out"] = static_cast<double>(laid);
}
BENCHMARK(BM_KeystrokeRelayoutInMegabyte)->Unit(benchmark::kMillisecond);

// The same keystroke as the editor sees it: only the 50 paragraphs on screen are asked for.
void BM_KeystrokeRelayoutScreen(benchmark::State& state) {
    std::vector<std::string> paragraphs = paragraphs_of(megabyte_of_text());
    const std::size_t first = paragraphs.size() / 2 - 25;
    const std::vector<std::string> screen(paragraphs.begin() + first, paragraphs.begin() + first + 50);
    std::vector<std::string> shown = screen;
    tavrik::FontRegistry& registry = fonts();
    tavrik::GalleyCache cache;
    std::uint64_t pass = 1;
    (void)lay_out_paragraphs(cache, registry, shown, pass);
    std::uint64_t laid = 0;
    for (auto _ : state) {
        if (shown[25] == screen[25]) shown[25].insert(shown[25].size() / 2, 1, 'x');
        else shown[25] = screen[25];
        laid = lay_out_paragraphs(cache, registry, shown, ++pass);
    }
    if (laid != 1) state.SkipWithError("a keystroke laid out more than its paragraph");
    state.counters["paragraphs_laid_out"] = static_cast<double>(laid);
}
BENCHMARK(BM_KeystrokeRelayoutScreen)->Unit(benchmark::kMicrosecond);

void BM_CaretLookupsInMegabyte(benchmark::State& state) {
    tavrik::FontRegistry& registry = fonts();
    auto galley = tavrik::layout(registry, tavrik::LayoutJob::simple(megabyte_of_text(), {}, 600.0f));
    std::size_t c = 0;
    for (auto _ : state) {
        c = (c + 7919) % galley->char_count;
        ImRect caret = galley->pos_from_char(tavrik::CharIdx(c));
        benchmark::DoNotOptimize(galley->char_at(caret.GetCenter()));
    }
}
BENCHMARK(BM_CaretLookupsInMegabyte)->Unit(benchmark::kMicrosecond);

}  // namespace ui_text_bench
}  // namespace
