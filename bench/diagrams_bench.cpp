// What a frame pays for 100 visible drawn blocks already in the diagram cache: one key (the
// source hashed) and one look-up each; what the render thread pays for a mermaid diagram's
// SVG, and for playing an animated SVG's frames.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "ui/views/diagrams/diagram_registry.h"
#include "ui/views/diagrams/mermaid/mermaid.h"
#include "ui/views/svg_motion/svg_motion.h"
#include "ui/views/typeset/typst_renderer.h"

namespace {
namespace diagrams_bench {

class Still final : public tavrik::DiagramRenderer {
public:
    std::string name() const override { return "still"; }
    bool accepts(std::string_view language) const override { return language == "still"; }
    tavrik::Result<std::string> render(std::string_view, const tavrik::DiagramRequest&) const override {
        return std::string("<svg/>");
    }
};

void CachedRequestsFor100Blocks(benchmark::State& state) {
    auto registry = tavrik::new_diagram_registry(nullptr);
    registry->jobs_out.emplace();  // no thread: the entries are filled in below
    tavrik::register_diagram_renderer(*registry, std::make_shared<Still>());
    const tavrik::EditorColors colours;
    std::vector<std::string> sources;
    for (int i = 0; i < 100; ++i) {
        sources.push_back("graph TD\n  A" + std::to_string(i) + " --> B\n  B --> C\n  C --> D\n  D --> A\n");
        (void)tavrik::request_diagram(*registry, "still", sources.back(), colours, 0, 1.0f, 700.0f);
    }
    for (auto& [key, entry] : registry->cache) {
        entry.kind = tavrik::DiagramEntry::Kind::Ready;
        entry.width = entry.height = 100.0f;
    }
    for (auto _ : state) {
        for (const std::string& s : sources) {
            auto answer = tavrik::request_diagram(*registry, "still", s, colours, 0, 1.0f, 700.0f);
            benchmark::DoNotOptimize(answer);
        }
    }
}
BENCHMARK(CachedRequestsFor100Blocks)->Unit(benchmark::kMicrosecond);

void MermaidSvg(benchmark::State& state, std::string source) {
    const tavrik::DiagramRequest request;
    for (auto _ : state) {
        auto svg = tavrik::render_mermaid(source, request);
        if (!svg.ok()) state.SkipWithError("refused");
        benchmark::DoNotOptimize(svg);
    }
}

std::string demo_flowchart() { return "flowchart LR\n  Pick --> Read --> Log\n"; }

std::string flowchart_of_200_nodes() {
    std::string s = "flowchart TD\n";
    for (int i = 1; i < 200; ++i) {
        s += "  n" + std::to_string(i / 3) + " --> n" + std::to_string(i) + "[Node " + std::to_string(i) + "]\n";
        if (i % 7 == 0) s += "  n" + std::to_string(i) + " -.-> n" + std::to_string(i / 2) + "\n";
    }
    return s;
}

std::string sequence_of_50_messages() {
    std::string s = "sequenceDiagram\n  autonumber\n  participant A as Alice\n  participant B as Bob\n  participant C\n";
    for (int i = 0; i < 50; ++i) {
        const char* pair[] = {"A->>B", "B-->>C", "C->>A", "B-xA"};
        s += std::string("  ") + pair[i % 4] + ": message " + std::to_string(i) + "\n";
        if (i % 10 == 0) s += "  Note over A,B: step " + std::to_string(i) + "\n";
    }
    return s;
}
BENCHMARK_CAPTURE(MermaidSvg, DemoFlowchart, demo_flowchart())->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(MermaidSvg, Flowchart200Nodes, flowchart_of_200_nodes())->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(MermaidSvg, Sequence50Messages, sequence_of_50_messages())->Unit(benchmark::kMicrosecond);

// The demo's Orbits block, and a page of text, lists and formulas, typeset to SVG.
void TypstSvg(benchmark::State& state, std::string source) {
    const tavrik::DiagramRequest request{1, 720.0f, 1.0f, {}};
    for (auto _ : state) {
        auto svg = tavrik::typeset::typeset_block(source, request);
        if (!svg.ok()) state.SkipWithError(svg.error().c_str());
        benchmark::DoNotOptimize(svg);
    }
}
std::string typst_page() {
    std::string s = "= Notes\n";
    for (int i = 0; i < 20; ++i)
        s += "A paragraph with *strong* and _emph_ words, `raw` text and $x_" + std::to_string(i) +
             "^2 + pi$ that wraps over the page.\n\n- an item\n+ a step\n\n";
    return s + "$ a &= b + c \\\n &= frac(1, 2) $\n";
}
BENCHMARK_CAPTURE(TypstSvg, OrbitsBlock, std::string("$ T^2 = (4 pi^2) / (G M) a^3 $\n"))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(TypstSvg, PageOfText, typst_page())->Unit(benchmark::kMicrosecond);

// 96 frames of a looping spinner.
void AnimatedSvgFrames(benchmark::State& state) {
    const std::string svg =
        R"x(<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64"><g transform="translate(32,32)">)x"
        R"(<circle r="20" fill="none" stroke="#888" stroke-width="4"><animate attributeName="stroke-opacity" )"
        R"(values="1;0.2;1" dur="2s" repeatCount="indefinite"/></circle><rect x="-2" y="-24" width="4" height="10">)"
        R"(<animateTransform attributeName="transform" type="rotate" from="0" to="360" dur="4s" )"
        R"(repeatCount="indefinite"/></rect></g></svg>)";
    for (auto _ : state) {
        auto frames = tavrik::animated_svg_frames(svg, 96, 24);
        benchmark::DoNotOptimize(frames);
    }
}
BENCHMARK(AnimatedSvgFrames)->Unit(benchmark::kMicrosecond);

}  // namespace diagrams_bench
}  // namespace
