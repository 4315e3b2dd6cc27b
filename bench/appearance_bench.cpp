// Appearance: themes (look-ups, edits, opening theme files) and picture swatches; the icon
// cases sit beside them.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "ui/kit/swatches.h"
#include "ui/kit/theme/theme.h"
#include "ui/kit/theme/theme_file.h"

namespace tavrik {
namespace {
namespace appearance_bench {

void BM_ThemeColorByKeyAllKeys(benchmark::State& state) {
    const Theme theme = midnight_theme();
    for (auto _ : state) {
        for (const ColorKeyInfo& info : color_key_table()) benchmark::DoNotOptimize(theme_color_by_key(theme, info.name));
    }
}
BENCHMARK(BM_ThemeColorByKeyAllKeys);

void BM_SetThemeColorWithFollowers(benchmark::State& state) {
    Theme theme = midnight_theme();
    std::uint8_t v = 0;
    for (auto _ : state) {
        set_theme_color(theme, "chrome", Color32::rgb(v, v, v));
        ++v;
    }
}
BENCHMARK(BM_SetThemeColorWithFollowers);

void BM_OpenBuiltInTheme(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(read_theme_file("catppuccin-mocha", std::nullopt));
}
BENCHMARK(BM_OpenBuiltInTheme)->Unit(benchmark::kMicrosecond);

void BM_ThemeFileText(benchmark::State& state) {
    const Theme theme = read_theme_file("nord", std::nullopt).theme;
    for (auto _ : state) benchmark::DoNotOptimize(theme_file_text(theme, "Nord"));
}
BENCHMARK(BM_ThemeFileText)->Unit(benchmark::kMicrosecond);

void BM_ListThemesNoHome(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(list_themes(std::nullopt));
}
BENCHMARK(BM_ListThemesNoHome)->Unit(benchmark::kMicrosecond);

// A 4096 by 4096 picture of bands and noise: the sample is bounded, so this stays small.
void BM_PictureSwatches4096(benchmark::State& state) {
    const std::size_t side = 4096;
    std::vector<std::uint8_t> px(side * side * 4);
    std::uint32_t seed = 1;
    for (std::size_t i = 0; i < side * side; ++i) {
        seed = seed * 1664525u + 1013904223u;
        const std::size_t band = (i / side) * 6 / side;
        px[i * 4 + 0] = static_cast<std::uint8_t>(band * 40 + (seed >> 28));
        px[i * 4 + 1] = static_cast<std::uint8_t>(200 - band * 30 + (seed >> 29));
        px[i * 4 + 2] = static_cast<std::uint8_t>((band % 2) * 180 + (seed >> 30));
        px[i * 4 + 3] = 255;
    }
    for (auto _ : state) benchmark::DoNotOptimize(extract_swatches(px));
}
BENCHMARK(BM_PictureSwatches4096)->Unit(benchmark::kMillisecond);

}  // namespace appearance_bench
}  // namespace
}  // namespace tavrik
