#include <benchmark/benchmark.h>

#include <string>

#include "core/export/html_page.h"

namespace {
namespace export_page_bench {

// A note of Markdown with inline and block raw HTML, about the given size.
std::string mixed_note(std::size_t bytes) {
    const std::string block =
        "## Section with ==mark== and #tag\n\nText with <kbd>Ctrl</kbd>, x<sup>2</sup> and a "
        "[link](https://example.com).\n\n<details>\n<summary>More</summary>\n\nInside *it*.\n\n"
        "</details>\n\n<div class=\"box\"><img src=\"p.png\" onerror=\"x()\"> <b>raw</b></div>\n\n"
        "- [ ] task\n- item <span title=\"t\">span</span>\n\n";
    std::string note;
    while (note.size() < bytes) note += block;
    return note;
}

// Nested lists just under the depth the parser is trusted with.
std::string deep_note(int depth) {
    std::string note;
    for (int i = 0; i < depth; ++i) note += "<ul><li>";
    return note;
}

void BM_ExportMixedNote(benchmark::State& state) {
    const std::string note = mixed_note(static_cast<std::size_t>(state.range(0)));
    tavrik::NoExportResolver none;
    for (auto _ : state) benchmark::DoNotOptimize(tavrik::render_html_page("t", note, none, false));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(note.size()));
}
BENCHMARK(BM_ExportMixedNote)->Arg(64 << 10)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

void BM_ExportDeepHtml(benchmark::State& state) {
    const std::string note = deep_note(static_cast<int>(state.range(0)));
    tavrik::NoExportResolver none;
    for (auto _ : state) benchmark::DoNotOptimize(tavrik::render_html_page("t", note, none, false));
}
BENCHMARK(BM_ExportDeepHtml)->Arg(500)->Arg(100000)->Unit(benchmark::kMillisecond);

// Two megabytes of one misnested unit each: kept under the depth guard, or shown as text.
void BM_ExportHostileHtml(benchmark::State& state) {
    static constexpr const char* units[] = {
        "<span><div></span>", "<b><div></b>", "<b><object></b>", "<a><div></a>",
        "<p><b><div>",        "<li><b><p>x",  "<td><b><table>",  "<font><i><div></font>"};
    const std::string unit = units[state.range(0)];
    std::string note = "<div>";
    while (note.size() < (std::size_t{2} << 20) - unit.size()) note += unit;
    tavrik::NoExportResolver none;
    for (auto _ : state) benchmark::DoNotOptimize(tavrik::render_html_page("t", note, none, false));
    state.SetLabel(unit);
}
BENCHMARK(BM_ExportHostileHtml)->DenseRange(0, 7)->Unit(benchmark::kMillisecond);

}  // namespace export_page_bench
}  // namespace
