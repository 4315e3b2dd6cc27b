// The Tasks preview scene in a real window under a virtual X server: the window is built the
// way `tavrik preview panels tasks` builds it (its own temporary vault, the launch-plan notes,
// Launch plan.md open, the Tasks panel at the side) and drawn until it has settled. Writes a
// screenshot, checks that the panel's groups and tasks were painted, and reads the progress
// bar's colour back from the picture. Then `tavrik preview panels sync` the same way: the
// sample sync plugin's view, each of its parts painted in the side panel (PNG with "_sync").
//   preview_panels_probe PNG

#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "app/process/command_line/run_options.h"
#include "app/frame/stages/update.h"
#include "app/launch/preview/preview_vault.h"
#include "app/process/record/app.h"
#include "app/launch/startup/app_new.h"
#include "core/vault/state_writer.h"
#include "ui/tools/settled_shot.h"
#include "ui/tools/tool_window.h"
#include "ui/kit/window/window.h"

using namespace tavrik;

namespace {

// The app `tavrik preview panels SCENE` starts, past the welcome.
std::unique_ptr<App> panels_scene_app(Window& window, const char* scene_text) {
    RunOptions options;
    PreviewScene scene;
    scene.kind = SceneKind::Panels;
    scene.text = scene_text;
    options.preview = scene;
    std::unique_ptr<App> app = make_app(window.gui(), options, false);
    app->settings.welcome_seen = true;
    app->onboarding.reset();
    return app;
}

// A focused 1280 by 800 window on a monitor.
WindowFrame probe_frame() {
    WindowFrame frame;
    frame.facts.focused = true;
    frame.facts.inner_size = ImVec2(1280, 800);
    frame.facts.on_monitor = true;
    return frame;
}

}  // namespace

int preview_panels_probe_main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: preview_panels_probe PNG\n");
        return 2;
    }
    char dir_template[] = "/tmp/tavrik-preview-shot-XXXXXX";
    if (!::mkdtemp(dir_template)) return 1;
    const std::filesystem::path root = dir_template;
    ::setenv("HOME", (root / "home").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", root.c_str(), 1);

    auto opened = open_tool_window("preview_panels_probe", tool_window_options("tavrik preview panels probe", 1280, 800));
    if (!opened) return 1;
    Window& window = *opened;
    int failures = 0;
    {
        std::unique_ptr<App> app = panels_scene_app(window, "tasks");
        WindowFrame frame = probe_frame();
        const std::optional<SettledShot> settled = settle_and_capture(
            window, [&] { update(*app, window.gui(), frame); }, std::chrono::milliseconds(800), argv[1],
            "preview_panels_probe");
        if (!settled) return 1;
        const Screenshot& shot = settled->shot;
        auto find = [&](std::string_view want) { return settled->find(want); };
        for (const char* want : {"TO DO  \u00b7  3", "DONE  \u00b7  2", "Record the demo video", "Freeze the feature list",
                                 "to do", "done"}) {
            if (!find(want)) {
                std::fprintf(stderr, "preview_panels_probe: \"%s\" was not painted\n", want);
                ++failures;
            }
        }
        // The progress bar, in the theme's success colour, sits between the tiles and the groups.
        if (const PaintedText* group = find("TO DO  \u00b7  3")) {
            bool coloured = false;
            const int x0 = static_cast<int>(group->rect.Min.x), y1 = static_cast<int>(group->rect.Min.y);
            for (int y = std::max(0, y1 - 40); y < y1 && !coloured; ++y)
                for (int x = x0; x < x0 + 200 && x < shot.width && !coloured; ++x)
                    coloured = pixel_close_to(shot.pixel(x, y), app->theme.success);
            if (!coloured) {
                std::fprintf(stderr, "preview_panels_probe: no progress bar in the success colour above the groups\n");
                ++failures;
            }
        }
        wait_for_state_writes();
    }
    {
        // The sample sync plugin's panel: a view its script describes, drawn from the plugin views.
        std::unique_ptr<App> app = panels_scene_app(window, "sync");
        WindowFrame frame = probe_frame();
        std::string sync_png = argv[1];
        sync_png.insert(sync_png.size() > 4 ? sync_png.size() - 4 : 0, "_sync");
        const std::optional<SettledShot> settled = settle_and_capture(
            window, [&] { update(*app, window.gui(), frame); }, std::chrono::milliseconds(800), sync_png.c_str(),
            "preview_panels_probe");
        if (!settled) return 1;
        for (const char* want : {"Wenmo Sync", "3 devices, all up to date", "Sync on save", "Recently sent", "Inbox.md",
                                 "THIS WEEK", "40ms", "120ms", "Sync now"}) {
            if (!settled->find(want)) {
                std::fprintf(stderr, "preview_panels_probe: \"%s\" was not painted in the sync panel\n", want);
                ++failures;
            }
        }
        // Parts keep to the panel: the header's title is right of the editor's middle.
        if (const PaintedText* title = settled->find("Wenmo Sync"); title && title->rect.Min.x < 640.0f) {
            std::fprintf(stderr, "preview_panels_probe: the sync panel's title is not in the side panel\n");
            ++failures;
        }
        wait_for_state_writes();
    }
    remove_preview_folder();
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    if (failures == 0) std::printf("preview_panels_probe: tasks and sync panels checked\n");
    return failures == 0 ? 0 : 1;
}
