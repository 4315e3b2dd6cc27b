// The window chrome, two tab groups and the status bar in a real undecorated window, for the
// checks under a virtual X server (chrome_driver.py).
//   ui_chrome_probe SECONDS PNG
// Prints "drag X Y" (a point of the title bar's drag area, in window points), then
// "position X Y" whenever the window's outer position changes and "size W H" whenever its size
// does, and "pointer X Y" (window points) whenever a frame sees the pointer somewhere new; checks a screenshot (the tab
// strips and the status bar where the layout put them) and prints "screenshot ok" or a failure.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ui/shell/chrome/surface.h"
#include "ui/shell/chrome/title_bar.h"
#include "ui/kit/gui/root_window.h"
#include "ui/kit/paint/icon_names.h"
#include "ui/kit/widgets/kit_support.h"
#include "ui/shell/status/status_bar.h"
#include "ui/shell/tabs/tab_strip.h"
#include "ui/tools/tool_window.h"
#include "ui/kit/window/sdl_window_chrome.h"
#include "ui/kit/window/window.h"

using namespace tavrik;

namespace {

int colour_gap(std::uint32_t pixel, Color want) {
    const int r = static_cast<int>(pixel >> 24), g = static_cast<int>((pixel >> 16) & 0xFF),
              b = static_cast<int>((pixel >> 8) & 0xFF);
    return std::max({std::abs(r - want.r), std::abs(g - want.g), std::abs(b - want.b)});
}

std::vector<TabView> group_tabs(std::uint64_t base, std::initializer_list<const char*> titles) {
    std::vector<TabView> tabs;
    for (const char* t : titles) tabs.push_back({base++, t, std::nullopt, builtin_icon_or_none("file")});
    return tabs;
}

}  // namespace

int ui_chrome_probe_main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: ui_chrome_probe SECONDS PNG\n");
        return 2;
    }
    const double seconds = std::atof(argv[1]);
    const std::string png = argv[2];
    WindowOptions options = tool_window_options("tavrik chrome probe", 900, 600);
    options.undecorated = true;
    options.position = std::make_pair(100, 80);
    auto opened = open_tool_window("ui_chrome_probe", options);
    if (!opened) return 1;
    Window& window = *opened;
    SdlWindowChrome chrome(window);
    Theme theme = Theme::base_dark();
    FontFace face = default_ui_face();
    KitContext kit{theme, face};
    window.set_clear_color([&] {
        const Color bg = theme.bg.to_straight();
        return std::array<float, 4>{bg.r / 255.0f, bg.g / 255.0f, bg.b / 255.0f, 1.0f};
    });
    window.set_capture(true);

    const std::vector<TabView> left = group_tabs(1, {"Meeting notes", "Project plan", "Ideas"});
    const std::vector<TabView> right = group_tabs(10, {"Reading list", "Groceries"});
    StatusBarInfo info;
    info.path = "Projects/plans/today.md";
    info.words = 221;
    info.caret_line = 3;
    info.caret_column = 7;
    info.cursor_count = 1;

    ImRect strip_left, strip_right, status;
    std::printf("drag 150 12\n");
    std::fflush(stdout);
    std::optional<ImVec2> last_position;
    std::optional<ImVec2> last_size;
    std::optional<ImVec2> last_pointer;
    bool checked = false;
    int failures = 0;
    const auto start = std::chrono::steady_clock::now();
    while (!window.should_close() &&
           std::chrono::steady_clock::now() - start < std::chrono::duration<double>(seconds)) {
        chrome.track();
        window.frame([&] {
            const ImVec2 size = window.gui().screen_size();
            begin_root_window(size, ImVec2(0, 0));
            const ImRect bar(0, 0, size.x, 40);
            title_bar(kit, bar, {}, chrome);
            strip_left = ImRect(0, 40, size.x * 0.5f, 80);
            strip_right = ImRect(size.x * 0.5f, 40, size.x, 80);
            tab_strip(kit, strip_left, left, 0, {1, true, false});
            tab_strip(kit, strip_right, right, 1, {2, false, false});
            status = ImRect(0, size.y - 26, size.x, size.y);
            note_status_badge(kit, status, info);
            window_resize_edges(chrome);
            const std::optional<ImVec2> pointer = pointer_position();
            if (pointer && (!last_pointer || last_pointer->x != pointer->x || last_pointer->y != pointer->y)) {
                last_pointer = pointer;
                std::printf("pointer %.0f %.0f\n", pointer->x, pointer->y);
                std::fflush(stdout);
            }
            end_root_window();
        });
        const WindowFacts facts = window.facts();
        if (facts.outer_position && (!last_position || last_position->x != facts.outer_position->x ||
                                     last_position->y != facts.outer_position->y)) {
            last_position = facts.outer_position;
            std::printf("position %.0f %.0f\n", last_position->x, last_position->y);
            std::fflush(stdout);
        }
        if (!last_size || last_size->x != facts.inner_size.x || last_size->y != facts.inner_size.y) {
            last_size = facts.inner_size;
            std::printf("size %.0f %.0f\n", last_size->x, last_size->y);
            std::fflush(stdout);
        }
        if (!checked && std::chrono::steady_clock::now() - start > std::chrono::milliseconds(500)) {
            checked = true;
            keep_gl_driver_loaded();
            const Screenshot shot = window.screenshot();
            if (!png.empty()) (void)shot.write_png(png);
            const ImVec2 screen = window.gui().screen_size();
            const float sx = static_cast<float>(shot.width) / screen.x;
            const float sy = static_cast<float>(shot.height) / screen.y;
            auto at = [&](float x, float y) { return shot.pixel(static_cast<int>(x * sx), static_cast<int>(y * sy)); };
            const Color bar_fill = theme_key(theme, "tab_bar", theme.chrome).to_straight();
            const Color status_fill = theme_key(theme, "status_bar", theme.chrome).to_straight();
            // Beyond the last tab and the new-note button: the strips' own fill.
            struct Probe {
                const char* what;
                float x, y;
                Color want;
                bool same;
            } probes[] = {
                {"left strip", strip_left.Max.x - 6.0f, strip_left.Min.y + 4.0f, bar_fill, true},
                {"right strip", strip_right.Max.x - 6.0f, strip_right.Min.y + 4.0f, bar_fill, true},
                {"status bar", status.Max.x - 4.0f, status.Min.y + 3.0f, status_fill, true},
                {"editor area", screen.x * 0.5f, screen.y * 0.5f, bar_fill, false},
                {"current tab", strip_left.Min.x + 8.0f + 40.0f, strip_left.GetCenter().y, bar_fill, false},
            };
            for (const Probe& p : probes) {
                const int gap = colour_gap(at(p.x, p.y), p.want);
                if ((gap <= 6) != p.same) {
                    std::fprintf(stderr, "ui_chrome_probe: %s at (%.0f, %.0f) is #%08x\n", p.what, p.x, p.y,
                                 at(p.x, p.y));
                    ++failures;
                }
            }
            std::printf(failures == 0 ? "screenshot ok\n" : "screenshot failed\n");
            std::fflush(stdout);
        }
        window.wait(0.02);
    }
    return failures == 0 ? 0 : 1;
}
