// The theme studio in a real window: draws the settings window open on the studio for a few
// frames, writes a screenshot and checks it: not blank, the preview's title inked, and the
// preview's page in the theme's `bg`.
//   ui_studio_shot [--theme ID] [--png FILE]

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "ui/pages/settings_pages/settings_page.h"
#include "ui/looks/studio/theme_studio.h"
#include "ui/kit/theme/theme_file.h"
#include "ui/kit/theme/theme_visuals.h"
#include "ui/tools/shot_checks.h"
#include "ui/tools/tool_window.h"
#include "ui/kit/window/window.h"

using namespace tavrik;

int ui_studio_shot_main(int argc, char** argv) {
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
    const Theme theme = read_theme_file(theme_id, std::nullopt).theme;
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
    const std::optional<Screenshot> captured = capture_frames(window, body, 4, png, "ui_studio_shot");
    if (!captured) return 1;
    const Screenshot& shot = *captured;
    int failures = looks_blank(shot, 40, "ui_studio_shot") ? 1 : 0;
    std::optional<ImRect> title;
    for (const PaintedText& t : window.gui().painted_text())
        if (t.text == "Weekend at the lake") title = t.rect;
    if (!title) {
        std::fprintf(stderr, "ui_studio_shot: the preview's title was not painted\n");
        ++failures;
    } else {
        const InkCount line = count_ink(shot, window, *title, theme.bg.to_straight(), 40, 2);
        if (line.ink < 50 || line.ground < line.seen / 4) {
            std::fprintf(stderr, "ui_studio_shot: the preview's title is not drawn on the theme's page (%d inked, %d page of %d)\n",
                         line.ink, line.ground, line.seen);
            ++failures;
        }
    }
    if (failures == 0) std::printf("ui_studio_shot: %s frame %dx%d checked\n", theme_id.c_str(), shot.width, shot.height);
    return failures == 0 ? 0 : 1;
}
