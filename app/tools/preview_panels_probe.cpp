// The Tasks preview scene in a real window under a virtual X server: the window is built the
// way `tavrik preview panels tasks` builds it (its own temporary vault, the launch-plan notes,
// Launch plan.md open, the Tasks panel at the side) and drawn until it has settled. Writes a
// screenshot, checks that the panel's groups and tasks were painted, and reads the progress
// bar's colour back from the picture.
//   preview_panels_probe PNG

#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "app/cli/run_options.h"
#include "app/frame/update.h"
#include "app/preview/preview_vault.h"
#include "app/record/app.h"
#include "app/startup/app_new.h"
#include "core/vault/state_writer.h"
#include "ui/tools/tool_window.h"
#include "ui/window/window.h"

using namespace tavrik;

namespace {

bool close_to(std::uint32_t pixel, Color32 want) {
    const Color c = want.to_straight();
    const int r = static_cast<int>(pixel >> 24), g = static_cast<int>((pixel >> 16) & 0xFF),
              b = static_cast<int>((pixel >> 8) & 0xFF);
    return std::abs(r - c.r) + std::abs(g - c.g) + std::abs(b - c.b) < 60;
}

}  // namespace

int main(int argc, char** argv) {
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
        RunOptions options;
        PreviewScene scene;
        scene.kind = SceneKind::Panels;
        scene.text = "tasks";
        options.preview = scene;
        std::unique_ptr<App> app = make_app(window.gui(), options, false);
        app->settings.welcome_seen = true;
        app->onboarding.reset();
        window.set_capture(true);
        window.gui().log_painted_text = true;
        WindowFrame frame;
        frame.facts.focused = true;
        frame.facts.inner_size = ImVec2(1280, 800);
        frame.facts.on_monitor = true;
        auto draw = [&] { window.frame([&] { update(*app, window.gui(), frame); }); };
        const auto start = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(800)) {
            draw();
            window.wait(0.02);
        }
        std::vector<PaintedText> painted;
        window.frame([&] {
            window.gui().painted_text().clear();
            update(*app, window.gui(), frame);
            painted = window.gui().painted_text();
        });
        keep_gl_driver_loaded();
        const Screenshot shot = window.screenshot();
        if (auto written = shot.write_png(argv[1]); !written) {
            std::fprintf(stderr, "preview_panels_probe: %s\n", written.error().c_str());
            return 1;
        }
        auto find = [&](std::string_view want) -> const PaintedText* {
            for (const PaintedText& t : painted)
                if (t.text == want) return &t;
            return nullptr;
        };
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
                    coloured = close_to(shot.pixel(x, y), app->theme.success);
            if (!coloured) {
                std::fprintf(stderr, "preview_panels_probe: no progress bar in the success colour above the groups\n");
                ++failures;
            }
        }
        wait_for_state_writes();
    }
    remove_preview_folder();
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    if (failures == 0) std::printf("preview_panels_probe: tasks panel checked\n");
    return failures == 0 ? 0 : 1;
}
