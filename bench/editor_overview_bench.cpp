// The editor's overview pieces over a 1 MB note: rebuilding the minimap's line table after an
// edit (no text is laid out: character counts and a height per line), finding the lines in the
// minimap's view, and assembling a long footnote for its peek.
#include <benchmark/benchmark.h>

#include <string>

#include "core/markdown/parse.h"
#include "core/text/rope.h"
#include "editor/peeks/link_peek.h"
#include "editor/layout/line_figures.h"
#include "editor/scroll/minimap.h"

namespace {
namespace editor_overview_bench {

using namespace tavrik;

std::string megabyte_note() {
    std::string text;
    std::size_t section = 0;
    while (text.size() < 1'000'000) {
        text += "## Section " + std::to_string(section++) + "\n\n";
        text += "Some prose with **bold**, a [[link]] and a #tag that runs on for a while.\n\n";
        text += "![[picture.png]]\n\n";
        text += "- item one\n  - nested item\n\n";
    }
    return text;
}

void BM_MinimapTable(benchmark::State& state) {
    const std::string text = megabyte_note();
    const Rope rope(text);
    const auto lines = parse_markdown(text, {});
    note_layout::NoPictures pictures;
    for (auto _ : state) {
        MinimapTable t = build_minimap_table(rope, lines, &pictures, 16.0f, 720.0f, 1);
        benchmark::DoNotOptimize(t.tops.data());
    }
    state.counters["lines"] = static_cast<double>(rope.len_lines());
}
BENCHMARK(BM_MinimapTable)->Unit(benchmark::kMillisecond);

void BM_MinimapLinesInView(benchmark::State& state) {
    const std::string text = megabyte_note();
    const Rope rope(text);
    const auto lines = parse_markdown(text, {});
    note_layout::NoPictures pictures;
    const MinimapTable t = build_minimap_table(rope, lines, &pictures, 16.0f, 720.0f, 1);
    float at = 0.0f;
    for (auto _ : state) {
        at = at + 997.0f > t.total() ? 0.0f : at + 997.0f;
        benchmark::DoNotOptimize(minimap_lines_between(t, at, at + 800.0f));
    }
}
BENCHMARK(BM_MinimapLinesInView);

void BM_FootnoteText(benchmark::State& state) {
    std::string text = "See[^long].\n\n[^long]: Start.\n";
    for (int i = 0; i < 2000; ++i) text += "    continued line " + std::to_string(i) + "\n";
    const Rope rope(text);
    const std::vector<FootnoteDef> defs = {{"long", LineIdx(2)}};
    for (auto _ : state) benchmark::DoNotOptimize(footnote_text(rope, defs, "LONG"));
}
BENCHMARK(BM_FootnoteText)->Unit(benchmark::kMicrosecond);

}  // namespace editor_overview_bench
}  // namespace
