// A sidebar folder's right-click menu in a real window under a virtual X server: the window is
// built on a temporary vault with a folder and a note, the folder's row is right-clicked through
// the sidebar's gesture list, and the menu is drawn by the frame until it has settled. Writes a
// screenshot and checks that the menu's rows were painted to the right of the tree's row, and
// that the tree is still there beside it.
//   sidebar_menu_probe PNG

#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/process/command_line/run_options.h"
#include "app/frame/stages/update.h"
#include "app/process/record/app.h"
#include "app/frame/regions/window_regions.h"
#include "app/launch/startup/app_new.h"
#include "core/vault/state_writer.h"
#include "ui/tools/settled_shot.h"
#include "ui/tools/tool_window.h"
#include "ui/kit/window/window.h"

using namespace tavrik;

int sidebar_menu_probe_main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: sidebar_menu_probe PNG\n");
        return 2;
    }
    char dir_template[] = "/tmp/tavrik-sidebar-menu-shot-XXXXXX";
    if (!::mkdtemp(dir_template)) return 1;
    const std::filesystem::path root = dir_template;
    ::setenv("HOME", (root / "home").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    const std::filesystem::path vault = root / "vault";
    std::filesystem::create_directories(vault / "Trips");
    std::ofstream(vault / "Welcome.md") << "# Welcome\n";
    std::ofstream(vault / "Trips" / "Lisbon.md") << "# Lisbon\n";

    auto opened = open_tool_window("sidebar_menu_probe", tool_window_options("tavrik sidebar menu probe", 1000, 700));
    if (!opened) return 1;
    Window& window = *opened;
    int failures = 0;
    {
        RunOptions options;
        options.vault = vault;
        std::unique_ptr<App> app = make_app(window.gui(), options, false);
        // The first start's welcome tour would cover the window.
        app->settings.welcome_seen = true;
        app->onboarding.reset();
        WindowFrame frame;
        frame.facts.focused = true;
        frame.facts.inner_size = ImVec2(1000, 700);
        frame.facts.on_monitor = true;
        auto draw = [&] { window.frame([&] { update(*app, window.gui(), frame); }); };
        for (int i = 0; i < 10; ++i) {
            draw();
            window.wait(0.02);
        }
        const float click_x = 120.0f, click_y = 140.0f;
        run_sidebar_actions(*app, {sidebar_action::ItemMenu{(vault / "Trips").string(), {click_x, click_y}, true}}, 1.0);
        if (!app->context_menu) {
            std::fprintf(stderr, "sidebar_menu_probe: the folder's menu didn't open\n");
            ++failures;
        }
        const std::optional<SettledShot> settled =
            settle_and_capture(window, [&] { update(*app, window.gui(), frame); }, std::chrono::milliseconds(600),
                               argv[1], "sidebar_menu_probe");
        if (!settled) return 1;
        auto find = [&](std::string_view want) { return settled->find(want); };
        const PaintedText* row = find("Trips");
        if (!row) {
            std::fprintf(stderr, "sidebar_menu_probe: the tree's row \"Trips\" was not painted\n");
            ++failures;
        }
        for (const char* want : {"Create folder note", "Add waypoint", "New note here", "New canvas here",
                                 "New folder here", "Rename", "Move to\u2026", "Delete"}) {
            const PaintedText* t = find(want);
            if (!t) {
                std::fprintf(stderr, "sidebar_menu_probe: \"%s\" was not painted\n", want);
                ++failures;
            } else if (t->rect.Min.x < click_x || t->rect.Min.y < click_y - 4.0f) {
                std::fprintf(stderr, "sidebar_menu_probe: \"%s\" was painted away from the click\n", want);
                ++failures;
            }
        }
        if (find("Open in new tab")) {
            std::fprintf(stderr, "sidebar_menu_probe: a folder's menu offers \"Open in new tab\"\n");
            ++failures;
        }
        wait_for_state_writes();
    }
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    if (failures == 0) std::printf("sidebar_menu_probe: folder menu checked\n");
    return failures == 0 ? 0 : 1;
}
