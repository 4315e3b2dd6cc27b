// The demo's pure rules at scale: the trigram filter's candidates for a mention over 10,000
// search entries against a full scan of the same texts, a 1,000-line bar chart, and setting up
// a preview scene's vault (temporary folder and sample files), and counting a busy frame's draw
// calls after painting.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>

#include "app/launch/preview/bars_renderer.h"
#include "app/launch/preview/preview_vault.h"
#include "core/search/mention_candidates.h"
#include "core/search/search_index.h"
#include "ui/kit/paint/paint_count.h"

namespace tavrik {
namespace {
namespace demo_bench {

const SearchIndex& ten_thousand_notes() {
    static const SearchIndex index = [] {
        SearchIndex built;
        const char* words[] = {"orbit", "kepler", "launch", "plan", "pricing", "garden", "tomato", "river",
                               "eryri", "train", "cottage", "boots", "ledger", "mira", "tomas", "kindred"};
        std::mt19937 random(3);
        for (int n = 0; n < 10'000; ++n) {
            std::string text;
            for (int w = 0; w < 120; ++w) {
                text += words[random() % std::size(words)];
                text += std::to_string(random() % 50);
                text += ' ';
            }
            built.update_note("Notes/n" + std::to_string(n) + ".md", text, false);
        }
        return built;
    }();
    return index;
}

void BM_MentionCandidates(benchmark::State& state) {
    const SearchIndex& index = ten_thousand_notes();
    for (auto _ : state) {
        auto pairs = mention_candidates(index, "Kindred7");
        benchmark::DoNotOptimize(pairs);
    }
}
BENCHMARK(BM_MentionCandidates)->Unit(benchmark::kMillisecond);

// The same question answered by searching every text.
void BM_MentionFullScan(benchmark::State& state) {
    const SearchIndex& index = ten_thousand_notes();
    for (auto _ : state) {
        std::size_t found = 0;
        for (const auto& [key, slot] : index.entries()) found += slot.entry.text.view().find("kindred7") != std::string::npos;
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_MentionFullScan)->Unit(benchmark::kMillisecond);

void BM_RenderBars1000(benchmark::State& state) {
    std::string source;
    for (int i = 0; i < 1000; ++i) source += "Line " + std::to_string(i) + ": " + std::to_string(i % 97) + ".5\n";
    DiagramRequest request;
    for (auto _ : state) {
        auto svg = render_bars(source, request);
        benchmark::DoNotOptimize(svg);
    }
}
BENCHMARK(BM_RenderBars1000)->Unit(benchmark::kMillisecond);

void BM_PreviewVaultTabs(benchmark::State& state) {
    PreviewScene scene;
    scene.kind = SceneKind::Tabs;
    for (auto _ : state) {
        Result<PreviewVault> made = make_preview_vault(scene, false, 1'800'000'000);
        state.PauseTiming();
        if (made) std::filesystem::remove_all(made->folder);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PreviewVaultTabs)->Unit(benchmark::kMillisecond);

// 40 draw lists of 250 commands each, switching clip rectangles and textures as a busy frame does.
void BM_CountFramePaint(benchmark::State& state) {
    std::vector<std::unique_ptr<ImDrawList>> lists;
    FrameDrawData frame;
    for (int l = 0; l < 40; ++l) {
        auto list = std::make_unique<ImDrawList>(nullptr);
        for (int c = 0; c < 250; ++c) {
            ImDrawCmd cmd;
            cmd.ClipRect = ImVec4(0, 0, 100.0f + static_cast<float>(c % 7), 100);
            cmd.TexRef = ImTextureRef(reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(1 + c % 3)));
            cmd.ElemCount = 6;
            list->CmdBuffer.push_back(cmd);
        }
        frame.lists.push_back(list.get());
        lists.push_back(std::move(list));
    }
    for (auto _ : state) benchmark::DoNotOptimize(count_frame_paint(frame));
}
BENCHMARK(BM_CountFramePaint)->Unit(benchmark::kMicrosecond);

}  // namespace demo_bench
}  // namespace
}  // namespace tavrik
