// CPU time of one full frame of the kit gallery in the headless harness (layout cached from
// the previous frame, as in a steady application frame).

#include <benchmark/benchmark.h>

#include "ui/kit/harness/harness.h"
#include "ui/tools/gallery/gallery.h"

namespace {
namespace ui_gallery_bench {

void BM_GalleryFrame(benchmark::State& state) {
    tavrik::HarnessOptions options;
    options.screen_size = ImVec2(800, 600);
    tavrik::Harness harness(options);
    tavrik::Theme theme = tavrik::Theme::base_dark();
    tavrik::FontFace face = tavrik::default_ui_face();
    tavrik::KitContext kit{theme, face};
    harness.gui().log_painted_text = false;
    auto body = [&] { tavrik::draw_gallery(kit); };
    harness.frame(body);
    harness.frame(body);
    for (auto _ : state) {
        harness.advance(1.0 / 60.0);
        harness.frame(body);
    }
}
BENCHMARK(BM_GalleryFrame)->Unit(benchmark::kMicrosecond);

}  // namespace ui_gallery_bench
}  // namespace
