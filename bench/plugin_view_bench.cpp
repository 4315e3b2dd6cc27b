// Plugin views: reading a description of 2,000 parts, drawing it every frame, one of 100,000
// parts, the same with 200
// Markdown parts (the kit's parse cache holds them), and a view of 70 code parts once their
// colours are in.
#include <benchmark/benchmark.h>

#include <string>

#include "ui/kit/fonts/font_face.h"
#include "ui/kit/harness/harness.h"
#include "ui/kit/theme/theme.h"
#include "ui/views/view_parts/plugin_views.h"
#include "ui/views/view_parts/show_view_part.h"

namespace {

using namespace tavrik;

PlainData plugin_view_description(std::size_t count, bool markdown) {
    ValueList items;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        if (markdown) {
            items.push_back(ValueMap{{"kind", "markdown"}, {"text", "**Note " + n + "** with a [link](x) and `code`"}});
            continue;
        }
        switch (i % 5) {
            case 0: items.push_back(ValueMap{{"kind", "row"}, {"text", "Row " + n}, {"target", "r" + n}}); break;
            case 1: items.push_back(ValueMap{{"kind", "fact"}, {"name", "Fact " + n}, {"value", 42}}); break;
            case 2: items.push_back(ValueMap{{"kind", "check"}, {"text", "Task " + n}, {"done", i % 2 == 0}}); break;
            case 3: items.push_back(ValueMap{{"kind", "progress"}, {"value", 0.5}}); break;
            default: items.push_back("Note " + n); break;
        }
    }
    return ValueMap{{"kind", "column"}, {"items", std::move(items)}};
}

void BM_ParseTwoThousandParts(benchmark::State& state) {
    const PlainData view = plugin_view_description(1999, false);
    for (auto _ : state) benchmark::DoNotOptimize(parse_view(view));
}
BENCHMARK(BM_ParseTwoThousandParts)->Unit(benchmark::kMicrosecond);

void draw_plugin_view_frames(benchmark::State& state, const PlainData& description, bool highlighted) {
    Harness h(HarnessOptions{.screen_size = {900, 700}, .accessibility = false});
    const Theme theme = Theme::base_dark();
    const FontFace face = default_ui_face();
    const KitContext kit{theme, face};
    PluginViews store;
    const PluginViewKey key{"bench", "panel", std::nullopt};
    put_plugin_view(store, key, std::nullopt, parse_view(description));
    auto frame = [&] {
        h.frame([&] {
            store.frame = static_cast<std::uint64_t>(ImGui::GetFrameCount());
            show_plugin_view(store, kit, key, std::nullopt);
        });
        if (highlighted) {
            for (const ViewHighlightRequest& r : store.highlight_requests)
                store_view_highlight(store, r.key, std::make_shared<const CodeSpans>());
            store.highlight_requests.clear();
        }
    };
    frame();
    frame();
    for (auto _ : state) frame();
}

void BM_DrawTwoThousandParts(benchmark::State& state) { draw_plugin_view_frames(state, plugin_view_description(1999, false), false); }
BENCHMARK(BM_DrawTwoThousandParts)->Unit(benchmark::kMicrosecond);

// A side panel of 100,000 dividers, as a plugin may send: only what is in sight is laid out,
// so a frame stays within the display's 16 ms.
void BM_DrawHundredThousandParts(benchmark::State& state) {
    ValueList items;
    for (int i = 0; i < 100'000; ++i) items.push_back(ValueMap{{"kind", "divider"}});
    draw_plugin_view_frames(state, ValueMap{{"kind", "column"}, {"items", std::move(items)}}, false);
}
BENCHMARK(BM_DrawHundredThousandParts)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

void BM_DrawTwoHundredMarkdownParts(benchmark::State& state) { draw_plugin_view_frames(state, plugin_view_description(200, true), false); }
BENCHMARK(BM_DrawTwoHundredMarkdownParts)->Unit(benchmark::kMicrosecond);

void BM_DrawSeventyCodePartsSettled(benchmark::State& state) {
    ValueList items;
    for (int i = 0; i < 70; ++i)
        items.push_back(ValueMap{{"kind", "code"}, {"language", "rust"}, {"text", "fn f" + std::to_string(i) + "() {}"}});
    draw_plugin_view_frames(state, PlainData(std::move(items)), true);
}
BENCHMARK(BM_DrawSeventyCodePartsSettled)->Unit(benchmark::kMicrosecond);

}  // namespace
