// The theme studio in a real window: draws the settings window open on the studio for a few
// frames, writes a screenshot and checks it: not blank, the preview's title inked, and the
// preview's page in the theme's `bg`.
//   ui_studio_shot [--theme ID] [--png FILE]

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "ui/settings_page/settings_page.h"
#include "ui/studio/theme_studio.h"
#include "ui/theme/theme_file.h"
#include "ui/theme/theme_visuals.h"
#include "ui/tools/tool_window.h"
#include "ui/window/window.h"

using namespace tavrik;

namespace {

int channel_gap(std::uint32_t pixel, Color want) {
    int r = static_cast<int>(pixel >> 24), g = static_cast<int>((pixel >> 16) & 0xFF), b = static_cast<int>((pixel >> 8) & 0xFF);
    return std::max({std::abs(r - want.r), std::abs(g - want.g), std::abs(b - want.b)});
}

}  // namespace

int main(int argc, char** argv) {
    std::string theme_id = "dark", png;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--theme" && i + 1 < argc) theme_id = argv[++i];
        else if (arg == "--png" && i + 1 < argc) png = argv[++i];
        else {
            std::fprintf(stderr, "usage: ui_studio_shot [--theme ID] [--png FILE]\n");
            return 2;
        }
    }
    auto opened = open_tool_window("ui_studio_shot", tool_window_options("tavrik theme studio", 1000, 760));
    if (!opened) return 1;
    Window& window = *opened;
    window.gui().log_painted_text = true;
    const Theme theme = open_theme(theme_id, std::nullopt).theme;
    apply_theme_visuals(theme, ImGui::GetStyle());
    FontFace face = default_ui_face();
    Settings settings = default_settings();
    SettingsPages pages = build_settings_pages({}, PageMakers{.studio = make_studio_page});
    split_page_path(pages, "studio");
    std::vector<IconPackOption> packs = {{"builtin", "tavrik"}};
    auto body = [&] {
        std::vector<SettingsAction> gathered;
        PageContext context{settings, gathered, theme, face};
        context.icon_packs = packs;
        show_settings(pages, context, window.gui(), ImGui::GetIO().DisplaySize);
    };
    window.set_capture(true);
    for (int i = 0; i < 4; ++i) window.frame(body);
    keep_gl_driver_loaded();
    Screenshot shot = window.screenshot();
    if (!png.empty()) {
        if (auto written = shot.write_png(png); !written) {
            std::fprintf(stderr, "ui_studio_shot: %s\n", written.error().c_str());
            return 1;
        }
    }
    int failures = 0;
    std::set<std::uint32_t> colours;
    for (int y = 0; y < shot.height; y += 3)
        for (int x = 0; x < shot.width; x += 3) colours.insert(shot.pixel(x, y));
    if (colours.size() < 40) {
        std::fprintf(stderr, "ui_studio_shot: the frame looks blank (%zu colours)\n", colours.size());
        ++failures;
    }
    const float sx = static_cast<float>(shot.width) / window.gui().screen_size().x;
    const float sy = static_cast<float>(shot.height) / window.gui().screen_size().y;
    std::optional<ImRect> title;
    for (const PaintedText& t : window.gui().painted_text())
        if (t.text == "Weekend at the lake") title = t.rect;
    if (!title) {
        std::fprintf(stderr, "ui_studio_shot: the preview's title was not painted\n");
        ++failures;
    } else {
        int ink = 0, page = 0, seen = 0;
        for (int y = static_cast<int>(title->Min.y * sy); y < static_cast<int>(title->Max.y * sy); ++y) {
            for (int x = static_cast<int>(title->Min.x * sx); x < static_cast<int>(title->Max.x * sx); ++x) {
                const std::uint32_t p = shot.pixel(x, y);
                ++seen;
                if (channel_gap(p, theme.bg.to_straight()) > 40) ++ink;
                if (channel_gap(p, theme.bg.to_straight()) <= 2) ++page;
            }
        }
        if (ink < 50 || page < seen / 4) {
            std::fprintf(stderr, "ui_studio_shot: the preview's title is not drawn on the theme's page (%d inked, %d page of %d)\n",
                         ink, page, seen);
            ++failures;
        }
    }
    if (failures == 0) std::printf("ui_studio_shot: %s frame %dx%d checked\n", theme_id.c_str(), shot.width, shot.height);
    return failures == 0 ? 0 : 1;
}
