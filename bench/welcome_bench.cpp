// The welcome tour and the hello greeting: one headless frame of each slide at its busiest moment
// and of the greeting while it writes (against an empty frame), and smoothing the greeting's
// stroke.

#include <benchmark/benchmark.h>

#include "ui/kit/harness/harness.h"
#include "ui/looks/onboarding/hello_screen.h"
#include "ui/looks/onboarding/stroke_paths.h"
#include "ui/looks/onboarding/welcome_slides.h"
#include "ui/kit/theme/theme.h"

namespace {
namespace welcome_bench {

using namespace tavrik;

// Each scene when most of it moves at once.
constexpr double busiest[6] = {5.3, 1.0, 3.4, 5.8, 2.0, 1.45};

// A whole headless frame with nothing in it, to set the figures below against.
void BM_EmptyFrame(benchmark::State& state) {
    Harness h(HarnessOptions{.screen_size = {1280, 800}});
    h.frame({});
    for (auto _ : state) h.frame([] {});
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMicrosecond);

void BM_WelcomeSlideFrame(benchmark::State& state) {
    Harness h(HarnessOptions{.screen_size = {1280, 800}});
    const Theme theme = Theme::base_dark();
    const FontFace face = default_ui_face();
    const KitContext kit{theme, face};
    const auto slide = static_cast<std::size_t>(state.range(0));
    const ImRect content(364, 214, 916, 554);
    auto draw = [&] { welcome_slides(kit, content, welcome_slide_table()[slide], {}, false, busiest[slide]); };
    h.frame(draw);  // the glyphs it needs are made once
    for (auto _ : state) h.frame(draw);
}
BENCHMARK(BM_WelcomeSlideFrame)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);

void BM_HelloScreenFrame(benchmark::State& state) {
    Harness h(HarnessOptions{.screen_size = {1280, 800}});
    const Theme theme = Theme::base_dark();
    const FontFace face = default_ui_face();
    const KitContext kit{theme, face};
    auto draw = [&] { hello_screen(kit, ImGui::GetWindowDrawList(), ImRect(220, 230, 580, 381), "Megan", 3.3); };
    h.frame(draw);
    for (auto _ : state) h.frame(draw);
}
BENCHMARK(BM_HelloScreenFrame)->Unit(benchmark::kMicrosecond);

void BM_BuildHelloPath(benchmark::State& state) {
    for (auto _ : state) {
        Polyline points = smooth_path(HELLO_STROKE, 16);
        benchmark::DoNotOptimize(points.data());
    }
}
BENCHMARK(BM_BuildHelloPath)->Unit(benchmark::kMicrosecond);

}  // namespace welcome_bench
}  // namespace
