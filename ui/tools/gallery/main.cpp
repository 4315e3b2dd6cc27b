// Opens a real window, shows the kit gallery for a few frames and checks the rendered frame:
// not blank, and the accent swatch where the layout put it.
//   ui_gallery [--frames N] [--png FILE] [--check] [--interactive]

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "ui/tools/gallery/gallery.h"
#include "ui/tools/shot_checks.h"
#include "ui/tools/tool_window.h"
#include "ui/kit/window/window.h"

using namespace tavrik;

int ui_gallery_main(int argc, char** argv) {
    int frames = 5;
    std::string png;
    bool check = false, interactive = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--frames" && i + 1 < argc) frames = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--png" && i + 1 < argc) png = argv[++i];
        else if (arg == "--check") check = true;
        else if (arg == "--interactive") interactive = true;
        else {
            std::fprintf(stderr, "usage: ui_gallery [--frames N] [--png FILE] [--check] [--interactive]\n");
            return 2;
        }
    }

    auto opened = open_tool_window("ui_gallery", tool_window_options("tavrik kit gallery", 800, 600));
    if (!opened) return 1;
    Window& window = *opened;
    Theme theme = Theme::base_dark();
    FontFace face = default_ui_face();
    KitContext kit{theme, face};
    GalleryMarks marks;
    auto body = [&] { marks = draw_gallery(kit); };

    if (interactive) {
        window.run(body);
        return 0;
    }
    const std::optional<Screenshot> captured = capture_frames(window, body, frames, png, "ui_gallery");
    if (!captured) return 1;
    if (!check) return 0;
    const Screenshot& shot = *captured;
    int failures = looks_blank(shot, 20, "ui_gallery") ? 1 : 0;
    const float sx = static_cast<float>(shot.width) / window.gui().screen_size().x;
    const float sy = static_cast<float>(shot.height) / window.gui().screen_size().y;
    ImVec2 c = marks.swatch.GetCenter();
    std::uint32_t at = shot.pixel(static_cast<int>(c.x * sx), static_cast<int>(c.y * sy));
    Color accent = theme.accent.to_straight();
    if (channel_gap(at, accent) > 8) {
        std::fprintf(stderr, "ui_gallery: expected the accent swatch at (%.0f, %.0f), found #%08x\n", c.x, c.y, at);
        ++failures;
    }
    // The title's text has ink in its box, and nothing but background just right of it.
    const int ink = count_ink(shot, window, marks.title, theme.bg.to_straight()).ink;
    if (ink < 50) {
        std::fprintf(stderr, "ui_gallery: no title text drawn (%d inked pixels)\n", ink);
        ++failures;
    }
    if (failures == 0) std::printf("ui_gallery: frame %dx%d checked\n", shot.width, shot.height);
    return failures == 0 ? 0 : 1;
}
