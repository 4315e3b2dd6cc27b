// The graph view over a generated vault of 10,000 notes with about 40,000 links whose degrees
// follow a power law: one layout step (three iterations, target 4 ms or less), one frame of the
// view at rest (target 4 ms of CPU or less), a rebuild from the index, and a cluster of 2,000
// notes collapsed onto one spot with and without the 4 ms frame budget.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "ui/kit/fonts/font_face.h"
#include "ui/views/graph/graph_view.h"
#include "ui/kit/harness/harness.h"
#include "ui/kit/theme/theme.h"

namespace {
namespace graph_bench {

using namespace tavrik;

constexpr int kNotes = 10'000;
constexpr int kLinksPerNote = 4;

struct Vault {
    VaultIndex index;
    LinkLookup lookup;

    Vault() {
        lookup.root = "/v";
        std::mt19937 random(7);
        // Preferential attachment: each note links to notes picked in proportion to their degree.
        std::vector<int> ends;
        std::vector<std::pair<std::string, NoteEntry>> entries;
        for (int i = 0; i < kNotes; ++i) {
            NoteEntry entry;
            for (int k = 0; k < kLinksPerNote && i > 0; ++k) {
                const int to = ends.empty() ? 0 : ends[std::uniform_int_distribution<std::size_t>(0, ends.size() - 1)(random)];
                entry.links.push_back("n" + std::to_string(to));
                ends.push_back(to);
                ends.push_back(i);
            }
            if (ends.empty()) ends.push_back(i);
            std::sort(entry.links.begin(), entry.links.end());
            entry.links.erase(std::unique(entry.links.begin(), entry.links.end()), entry.links.end());
            const std::string path = "/v/n" + std::to_string(i) + ".md";
            entries.emplace_back(path, std::move(entry));
            lookup.note_names["n" + std::to_string(i)] = &*lookup.files.insert(path).first;
        }
        index_insert_all(index, std::move(entries));
    }
};

const Vault& vault() {
    static const Vault v;
    return v;
}

GraphModel settled_graph() {
    GraphModel g;
    rebuild_graph(g, vault().index, vault().lookup);
    for (int i = 0; i < 60; ++i) graph_layout_step(g, {}, 0);
    return g;
}

void BM_GraphLayoutStep(benchmark::State& state) {
    GraphModel g = settled_graph();
    state.counters["edges"] = static_cast<double>(g.edges.size());
    for (auto _ : state) {
        g.heat = 14.0f;
        benchmark::DoNotOptimize(graph_layout_step(g, {}, 0));
    }
}
BENCHMARK(BM_GraphLayoutStep)->Unit(benchmark::kMillisecond);

void BM_GraphDataRebuild(benchmark::State& state) {
    for (auto _ : state) {
        GraphModel g;
        benchmark::DoNotOptimize(rebuild_graph(g, vault().index, vault().lookup));
    }
}
BENCHMARK(BM_GraphDataRebuild)->Unit(benchmark::kMillisecond);

void BM_GraphFrameAtRest(benchmark::State& state) {
    Harness h(HarnessOptions{.screen_size = {1200, 800}});
    const Theme theme = Theme::base_dark();
    const FontFace face = default_ui_face();
    std::vector<OpenRequest> open;
    GraphView view;
    view.graph = settled_graph();
    view.graph.built = true;
    view.graph.generation = vault().index.generation;
    view.graph.heat = 0.0f;
    // The window's renderer takes draw lists past 65,536 vertices; the harness says the same.
    h.frame([] { ImGui::GetIO().BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset; });
    auto frame = [&] {
        h.frame([&] {
            ViewContext context{theme, face, vault().index, vault().lookup, std::nullopt, open};
            view.show_in(context, ImRect(ImVec2(0, 0), ImVec2(1200, 800)));
        });
    };
    frame();
    view.graph.heat = 0.0f;
    view.fit = false;
    for (auto _ : state) {
        frame();
    }
}
BENCHMARK(BM_GraphFrameAtRest)->Unit(benchmark::kMillisecond);

// 2,000 notes on one spot: repulsion is quadratic there; the frame budget bounds the step.
void BM_GraphCollapsedCluster(benchmark::State& state) {
    const double budget = static_cast<double>(state.range(0));
    GraphModel g = settled_graph();
    for (std::size_t i = 0; i < 2000; ++i) g.nodes[i].position = {0.0f, 0.0f};
    const GraphModel start = g;
    for (auto _ : state) {
        state.PauseTiming();
        g = start;
        g.heat = 14.0f;
        state.ResumeTiming();
        benchmark::DoNotOptimize(graph_layout_step(g, {}, budget));
    }
}
BENCHMARK(BM_GraphCollapsedCluster)->Arg(0)->Arg(4)->Unit(benchmark::kMillisecond);

}  // namespace graph_bench
}  // namespace

