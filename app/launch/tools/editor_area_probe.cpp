// The editor area in a real window under a virtual X server: two notes side by side, the note
// menu open over the left one and the "Move to Trash" dialog over everything. Writes a
// screenshot and reads it back: the panes' text, the menu and the dialog were painted, the
// backdrop darkens the window's corner and the dialog's card stands out from it.
//   editor_area_probe PNG

#include <chrono>
#include <cstdio>
#include <string>

#include "app/commands/runner/command_runner.h"
#include "app/notes/documents/note_tabs.h"
#include "app/area/editors/note_menu.h"
#include "app/area/editors/show_editors.h"
#include "app/frame/overlays/show_overlays.h"
#include "app/process/record/app.h"
#include "fs/disk_fs.h"
#include "ui/kit/window/window.h"

using namespace tavrik;

namespace {

int brightness(std::uint32_t rgba) {
    return static_cast<int>((rgba >> 24) & 0xff) + static_cast<int>((rgba >> 16) & 0xff) +
           static_cast<int>((rgba >> 8) & 0xff);
}

}  // namespace

int editor_area_probe_main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: editor_area_probe PNG\n");
        return 2;
    }
    WindowOptions options;
    options.title = "tavrik editor area probe";
    options.width = 1024;
    options.height = 700;
    options.vsync = false;
    auto opened = Window::open(options);
    if (!opened) {
        std::fprintf(stderr, "editor_area_probe: %s\n", opened.error().c_str());
        return 1;
    }
    Window& window = **opened;

    const std::filesystem::path root = std::filesystem::temp_directory_path() / "tavrik-editor-area-probe";
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
    App app;
    app.theme = Theme::base_dark();
    app.vault_path = root;
    app.fs = std::make_shared<DiskFs>(root);
    app.persists = false;
    app.settings.spell_check = false;
    (void)app.fs->write("a.md", "alpha words on the left\n");
    (void)app.fs->write("b.md", "beta words on the right\n");
    open_document(app, root / "a.md", true, {}, 0.0);
    open_document(app, root / "b.md", true, {}, 0.0);
    split_off_tab(app.groups, app.groups.focused, 1, app.notes[1].tab_id);
    place_tab(app, app.notes[1].tab_id, 0.0);
    NoteMenuFacts facts;
    facts.note = app.notes[0].tab_id;
    app.context_menu = ContextMenu{note_context_menu(facts), 160, 120, 0.0};
    app.pending_dialog = dialog_kind::MoveToTrash{root / "a.md"};

    FontFace face = default_ui_face();
    window.set_clear_color([&] {
        const Color bg = app.theme.bg.to_straight();
        return std::array<float, 4>{bg.r / 255.0f, bg.g / 255.0f, bg.b / 255.0f, 1.0f};
    });
    window.set_capture(true);
    window.gui().log_painted_text = true;
    CommandGui gui;
    const ImRect area(0, 40, 1024, 700);
    const auto draw = [&] {
        const KitContext kit{app.theme, face};
        auto [panes, dividers] = group_rects(app.groups, area);
        show_editors(app, gui, kit, {area, 0, 40, panes, dividers, false, {}}, 0.0);
        show_overlays(app, kit, nullptr, 0.0);
    };
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(700)) {
        window.frame(draw);
        window.wait(0.02);
    }
    std::vector<PaintedText> painted;
    window.frame([&] {
        window.gui().painted_text().clear();
        draw();
        painted = window.gui().painted_text();
    });
    keep_gl_driver_loaded();
    const Screenshot shot = window.screenshot();
    if (auto written = shot.write_png(argv[1]); !written) {
        std::fprintf(stderr, "editor_area_probe: %s\n", written.error().c_str());
        return 1;
    }

    int failures = 0;
    const auto find = [&](const std::string& want) -> const PaintedText* {
        for (const PaintedText& t : painted)
            if (t.text.find(want) != std::string::npos) return &t;
        std::fprintf(stderr, "editor_area_probe: \"%s\" was not painted\n", want.c_str());
        ++failures;
        return nullptr;
    };
    const PaintedText* left = find("alpha words");
    const PaintedText* right = find("beta words");
    find("Select all");
    const PaintedText* title = find("Move \u201ca\u201d to Trash?");  // a note is named without its extension
    if (!title) {
        std::fprintf(stderr, "editor_area_probe: the dialog is %s; painted:", app.pending_dialog ? "open" : "gone");
        for (const PaintedText& t : painted) std::fprintf(stderr, " [%s]", t.text.c_str());
        std::fprintf(stderr, "\n");
    }
    if (left && right && !(left->rect.Max.x < 512 && right->rect.Min.x > 512)) {
        std::fprintf(stderr, "editor_area_probe: the notes are not in panes side by side\n");
        ++failures;
    }
    if (title) {
        const int corner = brightness(shot.pixel(4, shot.height - 4));
        const Color page = app.theme.bg.to_straight();
        const int bg = page.r + page.g + page.b;
        const int card = brightness(shot.pixel(static_cast<int>(title->rect.Min.x) - 6,
                                               static_cast<int>(title->rect.GetCenter().y)));
        if (corner >= bg) {
            std::fprintf(stderr, "editor_area_probe: the backdrop does not darken the window (%d, bg %d)\n", corner, bg);
            ++failures;
        }
        if (card <= corner + 30) {
            std::fprintf(stderr, "editor_area_probe: the dialog's card does not stand out (%d vs %d)\n", card, corner);
            ++failures;
        }
        const float middle = title->rect.GetCenter().x;
        if (middle < 1024 * 0.25f || middle > 1024 * 0.75f) {
            std::fprintf(stderr, "editor_area_probe: the dialog is not in the middle (%.0f)\n", middle);
            ++failures;
        }
    }
    std::filesystem::remove_all(root);
    if (failures == 0) std::printf("editor_area_probe: panes, menu and dialog checked\n");
    return failures == 0 ? 0 : 1;
}
