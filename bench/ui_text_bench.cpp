// Laying out a 1 MB text: wrapped paragraphs in one proportional section, and the same text
// hit-tested by position.

#include <benchmark/benchmark.h>

#include <string>

#include "ui/text/galley.h"

namespace {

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

}  // namespace
