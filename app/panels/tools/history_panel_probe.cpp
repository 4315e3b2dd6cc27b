// The history panel in a real window under a virtual X server: a note with three kept versions
// in a temporary vault, the panel drawn beside an empty page; writes a screenshot, checks the
// rows that were painted and reads the added count's colour back from the picture.
//   history_panel_probe PNG

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/notes/documents/note_tabs.h"
#include "app/panels/history_panel.h"
#include "app/notes/documents/keep_version.h"
#include "app/process/record/app.h"
#include "fs/disk_fs.h"
#include "ui/tools/settled_shot.h"
#include "ui/kit/window/window.h"

using namespace tavrik;

int history_panel_probe_main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: history_panel_probe PNG\n");
        return 2;
    }
    char dir_template[] = "/tmp/tavrik-history-shot-XXXXXX";
    if (!mkdtemp(dir_template)) return 1;
    const std::filesystem::path root = dir_template;
    WindowOptions options;
    options.title = "tavrik history panel probe";
    options.width = 800;
    options.height = 600;
    options.vsync = false;
    auto opened = Window::open(options);
    if (!opened) {
        std::fprintf(stderr, "history_panel_probe: %s\n", opened.error().c_str());
        return 1;
    }
    Window& window = **opened;
    int failures = 0;
    {
        App app;
        app.vault_path = root;
        app.fs = std::make_shared<DiskFs>(root);
        app.device_id = "0123456789abcdef";
        app.persists = false;
        app.theme = Theme::base_dark();
        app.face = default_ui_face();
        const std::string texts[] = {"# Garden\n\nBeans\n", "# Garden\n\nBeans\nPeas by the fence\n",
                                     "# Garden\n\nBroad beans\nPeas by the fence\nWater on Sundays\n"};
        const std::uint64_t now = 1'765'000'000;
        {
            std::FILE* f = std::fopen((root / "Garden.md").c_str(), "wb");
            if (!f) return 1;
            std::fputs(texts[2].c_str(), f);
            std::fclose(f);
        }
        const HistoryStore store = HistoryStore::open(app.fs, app.device_id);
        for (std::size_t i = 0; i < 3; ++i) {
            if (!keep_version(store, "Garden.md", texts[i], now - 7200 + 1800 * i, false, {})) return 1;
        }
        open_document(app, root / "Garden.md", true, {}, 0);
        const std::size_t front = *app.current_note;
        const ImRect region(440, 20, 780, 580);

        window.set_clear_color([&] {
            const Color bg = app.theme.bg.to_straight();
            return std::array<float, 4>{bg.r / 255.0f, bg.g / 255.0f, bg.b / 255.0f, 1.0f};
        });
        const std::optional<SettledShot> settled = settle_and_capture(
            window, [&] { history_panel(app, region, front, now); }, std::chrono::milliseconds(500), argv[1],
            "history_panel_probe");
        if (!settled) return 1;
        const Screenshot& shot = settled->shot;
        const auto find = [&](std::string_view want) { return settled->find(want); };
        // Three versions: the first, one that added a line, one that added two and removed one.
        for (const char* want : {"VERSIONS  \u00b7  3", "The note as it was first kept", "+1", "+2", "\u22121"}) {
            const PaintedText* t = find(want);
            if (!t) {
                std::fprintf(stderr, "history_panel_probe: \"%s\" was not painted\n", want);
                ++failures;
            } else if (t->rect.Min.x < region.Min.x - 1 || t->rect.Max.x > region.Max.x + 1) {
                std::fprintf(stderr, "history_panel_probe: \"%s\" was painted outside the panel\n", want);
                ++failures;
            }
        }
        // The count of added lines is shown in the theme's colour for added text.
        if (const PaintedText* t = find("+2")) {
            const float scale = static_cast<float>(shot.width) / 800.0f;
            bool coloured = false;
            for (int y = static_cast<int>(t->rect.Min.y * scale); y < static_cast<int>(t->rect.Max.y * scale); ++y)
                for (int x = static_cast<int>(t->rect.Min.x * scale); x < static_cast<int>(t->rect.Max.x * scale); ++x)
                    coloured = coloured || pixel_close_to(shot.pixel(x, y), app.theme.added);
            if (!coloured) {
                std::fprintf(stderr, "history_panel_probe: the added count is not in the added colour\n");
                ++failures;
            }
        }
    }
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    if (failures == 0) std::printf("history_panel_probe: history panel checked\n");
    return failures == 0 ? 0 : 1;
}
