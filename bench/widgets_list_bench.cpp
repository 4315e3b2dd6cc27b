// One frame of a 10,000-row list drawn with the kit's menu rows: every row laid out, and the
// usual case of a scrolling list that skips the rows outside its area.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "ui/kit/fonts/font_face.h"
#include "ui/kit/harness/harness.h"
#include "ui/kit/widgets/list_rows.h"
#include "ui/kit/widgets/placed_panels.h"

namespace tavrik {
namespace {
namespace widgets_list_bench {

constexpr int kRows = 10000;

struct ListFixture {
    Harness h{HarnessOptions{.screen_size = {1000, 800}}};
    Theme theme = Theme::base_dark();
    FontFace face = default_ui_face();
    KitContext kit{theme, face};
    std::vector<std::string> labels;
    std::vector<std::string> details;

    ListFixture() {
        for (int i = 0; i < kRows; ++i) {
            labels.push_back("Note number " + std::to_string(i));
            details.push_back(std::to_string(i % 97) + " links");
        }
        h.frame({});
    }

    void draw(bool skip_hidden) {
        scroll_panel(ImRect(0, 0, 1000, 800), make_id("bench-list"), 0, [&] {
            for (int i = 0; i < kRows; ++i) {
                if (skip_hidden && skip_if_hidden(30.0f)) continue;
                ImGui::PushID(i);
                menu_row({.detail = RowText{details[static_cast<std::size_t>(i)], std::nullopt},
                          .kit = kit,
                          .label = labels[static_cast<std::size_t>(i)],
                          .selected = i == 3});
                ImGui::PopID();
            }
        });
    }
};

void BM_ListFrameSkippingHiddenRows(benchmark::State& state) {
    ListFixture f;
    f.h.frame([&] { f.draw(true); });
    for (auto _ : state) f.h.frame([&] { f.draw(true); });
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_ListFrameSkippingHiddenRows)->Unit(benchmark::kMillisecond);

void BM_ListFrameAllRowsLaidOut(benchmark::State& state) {
    ListFixture f;
    f.h.frame([&] { f.draw(false); });
    for (auto _ : state) f.h.frame([&] { f.draw(false); });
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_ListFrameAllRowsLaidOut)->Unit(benchmark::kMillisecond);

}  // namespace widgets_list_bench
}  // namespace
}  // namespace tavrik
