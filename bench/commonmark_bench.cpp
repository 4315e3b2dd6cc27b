// CommonMark throughput on many copies of the CommonMark reference document, next to
// cmark-gfm on the same corpus. Compare the MB/s counters of the pairs (ours / cmark-gfm).
#include <benchmark/benchmark.h>
#include <cmark-gfm.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "bench/source_dir.h"
#include "core/commonmark/event.h"
#include "core/commonmark/html_writer.h"

namespace cm = tavrik::commonmark;

namespace {
namespace commonmark_bench {

const std::string& corpus() {
    static const std::string text = [] {
        std::ifstream in(std::string(tavrik::bench_source_dir()) +
                         "/third_party/npm/node_modules/commonmark-spec/spec.txt");
        std::stringstream ss;
        ss << in.rdbuf();
        std::string one = ss.str();
        std::string all;
        for (int i = 0; i < 20; ++i) all += one;  // about 4 MB
        return all;
    }();
    return text;
}

void set_rate(benchmark::State& state) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(corpus().size()));
}

void Ours_ToHtml(benchmark::State& state) {
    const std::string& text = corpus();
    for (auto _ : state) {
        std::string html = cm::render_html(text, cm::Options{});
        benchmark::DoNotOptimize(html.data());
    }
    set_rate(state);
}

void Ours_ToHtmlAllExtensions(benchmark::State& state) {
    const std::string& text = corpus();
    for (auto _ : state) {
        std::string html = cm::render_html(text, cm::Options{true, true, true, true, true, true});
        benchmark::DoNotOptimize(html.data());
    }
    set_rate(state);
}

void Ours_EventsOnly(benchmark::State& state) {
    const std::string& text = corpus();
    for (auto _ : state) {
        cm::Parser p(text, cm::Options{});
        cm::Event e;
        std::size_t n = 0;
        while (p.next(e)) ++n;
        benchmark::DoNotOptimize(n);
    }
    set_rate(state);
}

void CmarkGfm_ToHtml(benchmark::State& state) {
    const std::string& text = corpus();
    for (auto _ : state) {
        char* html = cmark_markdown_to_html(text.data(), text.size(), CMARK_OPT_DEFAULT);
        benchmark::DoNotOptimize(html);
        std::free(html);
    }
    set_rate(state);
}

void CmarkGfm_ParseOnly(benchmark::State& state) {
    const std::string& text = corpus();
    for (auto _ : state) {
        cmark_node* doc = cmark_parse_document(text.data(), text.size(), CMARK_OPT_DEFAULT);
        benchmark::DoNotOptimize(doc);
        cmark_node_free(doc);
    }
    set_rate(state);
}


BENCHMARK(Ours_ToHtml)->Unit(benchmark::kMillisecond);
BENCHMARK(CmarkGfm_ToHtml)->Unit(benchmark::kMillisecond);
BENCHMARK(Ours_EventsOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(CmarkGfm_ParseOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(Ours_ToHtmlAllExtensions)->Unit(benchmark::kMillisecond);

}  // namespace commonmark_bench
}  // namespace
