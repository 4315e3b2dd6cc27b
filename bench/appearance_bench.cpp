// Appearance: themes (look-ups, edits, opening theme files) and picture swatches; the icon
// cases sit beside them.

#include <benchmark/benchmark.h>

#include "ui/theme/theme.h"

namespace tavrik {
namespace {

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

}  // namespace
}  // namespace tavrik
