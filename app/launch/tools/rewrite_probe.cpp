// The replace-in-all-notes dialog in a real window under a virtual X server: three notes in
// memory, "plan" typed, the dialog drawn until its opening has settled; writes a screenshot
// and checks that the title, the summary and the list's rows were painted.
//   rewrite_probe PNG

#include <chrono>
#include <cstdio>
#include <string>

#include "app/process/record/app.h"
#include "app/notes/rewrite/replace_all.h"
#include "app/notes/rewrite/replace_all_dialog.h"
#include "fs/mem_fs.h"
#include "ui/tools/tool_window.h"
#include "ui/kit/window/window.h"

using namespace tavrik;

int rewrite_probe_main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: rewrite_probe PNG\n");
        return 2;
    }
    auto opened = open_tool_window("rewrite_probe", tool_window_options("tavrik rewrite probe", 1024, 700));
    if (!opened) return 1;
    Window& window = *opened;
    App app;
    app.vault_path = std::filesystem::path("/vault");
    app.fs = std::shared_ptr<MemFs>(MemFs::empty());
    app.search.update_note("/vault/Garden plan.md", "# Garden plan\n\nThe plan for spring: beans.\n", false);
    app.search.update_note("/vault/Trips/Summer.md", "Travel plan\n- plan the route\n- book a plan B\n", false);
    app.search.update_note("/vault/Groceries.md", "Milk, bread.\n", false);
    app.corpus_ready = true;
    start_replace_in_notes(app);
    app.replace_all->query = "plan";
    app.replace_all->with_text = "Plan";

    Theme theme = Theme::base_dark();
    FontFace face = default_ui_face();
    KitContext kit{theme, face};
    window.set_clear_color([&] {
        const Color bg = theme.bg.to_straight();
        return std::array<float, 4>{bg.r / 255.0f, bg.g / 255.0f, bg.b / 255.0f, 1.0f};
    });
    window.set_capture(true);
    window.gui().log_painted_text = true;
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(700)) {
        window.frame([&] { rename_tag_or_replace_all(app, kit, 0.0); });
        window.wait(0.02);
    }
    std::vector<std::string> painted;
    window.frame([&] {
        window.gui().painted_text().clear();
        rename_tag_or_replace_all(app, kit, 0.0);
        for (const PaintedText& t : window.gui().painted_text()) painted.push_back(t.text);
    });
    keep_gl_driver_loaded();
    const Screenshot shot = window.screenshot();
    if (auto written = shot.write_png(argv[1]); !written) {
        std::fprintf(stderr, "rewrite_probe: %s\n", written.error().c_str());
        return 1;
    }
    int failures = 0;
    for (const char* want : {"Replace in all notes", "5 matches in 2 notes.", "Garden plan", "Summer",
                             "Replace in 2 notes"}) {
        bool found = false;
        for (const std::string& t : painted) found = found || t.find(want) != std::string::npos;
        if (!found) {
            std::fprintf(stderr, "rewrite_probe: \"%s\" was not painted\n", want);
            ++failures;
        }
    }
    if (!app.replace_all) {
        std::fprintf(stderr, "rewrite_probe: the dialog closed by itself\n");
        ++failures;
    }
    if (failures == 0) std::printf("rewrite_probe: replace dialog checked\n");
    return failures == 0 ? 0 : 1;
}
