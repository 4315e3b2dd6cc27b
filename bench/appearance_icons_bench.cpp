// Icons and fonts of the appearance layer: painting the 109 built-in icons (one frame's worth),
// loading an icon pack of 100 SVG pictures, and building the fonts from the system's faces.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "shared/private_temp_dir.h"
#include "ui/kit/fonts/font_set.h"
#include "ui/kit/harness/harness.h"
#include "ui/looks/icons/icon_pack_loader.h"
#include "ui/looks/icons/icon_painter.h"
#include "ui/kit/paint/icon_names.h"

namespace {
namespace appearance_icons_bench {

using namespace tavrik;

class NullMaker final : public TextureMaker {
public:
    ImTextureID make(std::string_view, const RgbaPixels&) override { return reinterpret_cast<ImTextureID>(++next_); }
    void release(ImTextureID) override {}

private:
    std::intptr_t next_ = 100;
};

void BM_PaintBuiltinIcons(benchmark::State& state) {
    Harness h;
    install_icon_painter();
    const IconPack pack = builtin_icon_pack();
    const Color32 tint = Color32::rgb(220, 220, 230);
    h.frame([&] {
        ImDrawList list(ImGui::GetDrawListSharedData());
        ImDrawList* dl = &list;
        for (auto _ : state) {
            dl->_ResetForNewFrame();
            dl->PushClipRectFullScreen();
            dl->PushTextureID(ImGui::GetIO().Fonts->TexID);
            float x = 0;
            for (Icon icon : ALL_ICONS) {
                paint_icon(pack, dl, icon, ImRect(x, 0, x + 20, 20), tint, 18, 20);
                x += 24;
            }
            benchmark::DoNotOptimize(dl->VtxBuffer.Size);
        }
    });
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(ALL_ICONS.size()));
}
BENCHMARK(BM_PaintBuiltinIcons)->Unit(benchmark::kMicrosecond);

void BM_LoadIconPackOf100Svgs(benchmark::State& state) {
    set_texture_maker(std::make_shared<NullMaker>());
    const std::filesystem::path dir = private_temp_dir("bench-pack").value();
    for (int i = 0; i < 100; ++i) {
        std::ofstream(dir / ("pic-" + std::to_string(i) + ".svg"))
            << "<svg xmlns='http://www.w3.org/2000/svg' width='24' height='24' viewBox='0 0 24 24'>"
               "<path d='M4 4h16v16H4z' fill='none' stroke='#000' stroke-width='2'/><circle cx='12' cy='12' r='"
            << 2 + i % 6 << "'/></svg>";
    }
    for (auto _ : state) benchmark::DoNotOptimize(load_icon_pack(dir));
    std::filesystem::remove_all(dir);
    set_texture_maker(nullptr);
}
BENCHMARK(BM_LoadIconPackOf100Svgs)->Unit(benchmark::kMillisecond);

void BM_BuildFonts(benchmark::State& state) {
    FontRegistry registry;
    const std::shared_ptr<const SystemFonts> system = system_font_database();
    for (auto _ : state) benchmark::DoNotOptimize(build_fonts(registry, *system, true, FontChoice{"", "", true}));
}
BENCHMARK(BM_BuildFonts)->Unit(benchmark::kMillisecond);

}  // namespace appearance_icons_bench
}  // namespace
