// The editor area's per-frame and per-keystroke work: the replace-in-all-notes preview over a
// 10,000-note corpus (a plain text narrowed by the trigram filter, and a pattern), one check
// for changed files with 50 open note tabs, laying out eight tab groups, an open menu and a
// pending dialog's frame, the version compare on a 1 MB note with its diff cached or not, and a
// whole editor-area frame: four panes of 200 KB notes with an open menu, against the same four
// editors drawn alone (the difference is the area's own work).

#include <benchmark/benchmark.h>

#include <random>

#include "app/area/editors/editor_params.h"
#include "app/area/editors/note_menu.h"
#include "app/area/editors/show_editors.h"
#include "app/commands/runner/command_runner.h"
#include "app/notes/dialogs/dialog_spec.h"
#include "app/notes/documents/note_tabs.h"
#include "app/commands/menus/menu_layout.h"
#include "app/commands/menus/table_menu.h"
#include "app/frame/overlays/version_compare.h"
#include "app/notes/documents/reload_changed.h"
#include "app/process/record/app.h"
#include "app/notes/rewrite/replace_all.h"
#include "app/process/tabs/tab_groups.h"
#include "fs/disk_fs.h"
#include "fs/mem_fs.h"
#include "core/history/history_store.h"
#include "editor/frame/editor_ui.h"
#include "app/frame/overlays/show_overlays.h"
#include "ui/kit/fonts/font_face.h"
#include "ui/kit/harness/harness.h"

namespace tavrik {
namespace {
namespace editor_area_bench {

constexpr const char* kWords[] = {"the", "meeting", "notes", "garden", "project", "plan", "budget", "cat",
                                  "review", "draft", "idea", "travel", "book", "list", "weekly", "summary",
                                  "apple", "river", "stone", "paper", "morning", "letter", "design", "fix"};

// Ten thousand notes of about a kilobyte each, the same every run.
App& corpus_app() {
    static App* app = [] {
        auto* a = new App();
        a->vault_path = std::filesystem::path("/vault");
        a->fs = std::shared_ptr<MemFs>(MemFs::empty());
        std::mt19937 random(7);
        for (int n = 0; n < 10000; ++n) {
            std::string text = "# Note " + std::to_string(n) + "\n\n";
            while (text.size() < 1000) {
                text += kWords[random() % std::size(kWords)];
                text += random() % 12 == 0 ? "\n" : " ";
            }
            if (n % 97 == 0) text += "\nA rare phrase: quarterly forecast.\n";
            a->search.update_note("/vault/n" + std::to_string(n) + ".md", text, false);
        }
        a->corpus_ready = true;
        return a;
    }();
    return *app;
}

void replace_preview(benchmark::State& state, std::vector<std::string> keystrokes, bool pattern) {
    App& app = corpus_app();
    ReplaceAllDialog dialog;
    dialog.replace_mode = true;
    dialog.use_pattern = pattern;
    std::size_t i = 0;
    std::size_t notes = 0;
    for (auto _ : state) {
        dialog.query = keystrokes[i++ % keystrokes.size()];
        recompute_matches(app, dialog);
        notes = dialog.matches.size();
        benchmark::DoNotOptimize(dialog.matches.data());
    }
    state.counters["notes"] = static_cast<double>(notes);
}

void BM_ReplacePreviewPlain(benchmark::State& state) {
    replace_preview(state, {"quarterly forecas", "quarterly forecast"}, false);
}
BENCHMARK(BM_ReplacePreviewPlain)->Unit(benchmark::kMillisecond);

void BM_ReplacePreviewPattern(benchmark::State& state) {
    replace_preview(state, {"forecas(t)", "forecast?"}, true);
}
BENCHMARK(BM_ReplacePreviewPattern)->Unit(benchmark::kMillisecond);

void BM_ReloadCheck50Tabs(benchmark::State& state) {
    const std::filesystem::path root = std::filesystem::temp_directory_path() / "tavrik-reload-bench";
    std::filesystem::create_directories(root);
    App app;
    app.vault_path = root;
    app.fs = std::make_shared<DiskFs>(root);
    for (int n = 0; n < 50; ++n) {
        const std::filesystem::path path = root / ("n" + std::to_string(n) + ".md");
        if (!app.fs->write(path.filename().string(), std::string(2000, 'x'))) state.SkipWithError("write");
        open_document(app, path, true, {}, 0.0);
    }
    double now = 1.0;
    for (auto _ : state) reload_changed_documents(app, true, now += 1.0);
    std::filesystem::remove_all(root);
}
BENCHMARK(BM_ReloadCheck50Tabs)->Unit(benchmark::kMicrosecond);

void BM_LayoutEightGroups(benchmark::State& state) {
    TabGroups groups;
    groups.groups[0].tabs = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    for (TabId t = 2; t <= 8; ++t) split_off_tab(groups, groups.focused, static_cast<int>(t % 4), t);
    for (auto _ : state) {
        auto [rects, dividers] = group_rects(groups, ImRect(0, 0, 1920, 1080));
        benchmark::DoNotOptimize(rects.data());
        benchmark::DoNotOptimize(dividers.data());
    }
}
BENCHMARK(BM_LayoutEightGroups)->Unit(benchmark::kNanosecond);

// What the overlay pass works out each frame for an open table menu and a pending dialog.
void BM_OpenMenuAndDialogFrame(benchmark::State& state) {
    const std::vector<MenuEntry> entries = table_context_menu({LineIdx(0), 2, 1, 5, 3, 0}, true, true);
    const MenuTextWidth width = [](std::string_view text, float size) { return 0.55f * size * float(text.size()); };
    const PendingDialog dialog = dialog_kind::MoveManyToTrash{{"/v/a.md", "/v/b.md", "/v/c.png"}};
    const auto no_folder = [](const std::filesystem::path&) { return false; };
    for (auto _ : state) {
        const MenuSize size = measure_menu(entries, width);
        benchmark::DoNotOptimize(place_menu({900, 700}, size, {0, 0, 1920, 1080}));
        benchmark::DoNotOptimize(dialog_spec(dialog, no_folder));
    }
}
BENCHMARK(BM_OpenMenuAndDialogFrame)->Unit(benchmark::kMicrosecond);

// The version compare on a 1 MB note: a frame with the diff cached (the shown version, mode and
// text unchanged) against one that works the diff out again.
void BM_CompareFrame1MB(benchmark::State& state) {
    const bool cached = state.range(0) == 1;
    App app;
    app.vault_path = std::filesystem::path("/vault");
    app.fs = std::shared_ptr<MemFs>(MemFs::empty());
    app.device_id = "0123456789abcdef";
    std::mt19937 random(3);
    std::string text;
    while (text.size() < (1u << 20)) {
        for (int w = 0; w < 12; ++w) text += std::string(kWords[random() % std::size(kWords)]) + " ";
        text += "\n";
    }
    if (!app.fs->write("Big.md", text + "now\n")) state.SkipWithError("write");
    const HistoryStore store = HistoryStore::open(app.fs, app.device_id);
    if (!store.save_version("Big.md", text, 1000, true)) state.SkipWithError("version");
    const VersionEntry shown = store.list_versions("Big.md").at(0);
    VersionCompare request;
    request.note = "/vault/Big.md";
    request.time = shown.time;
    request.object = shown.object;
    request.mode = CompareMode::AgainstNow;
    const CompareWindow window = [](VersionCompare&, const CompareInputs&) -> std::uint8_t { return 255; };
    std::optional<VersionCompare> kept = version_compare_frame(app, request, window, 5000, 1.0);
    for (auto _ : state) {
        if (!cached) kept->diff_key.reset();
        kept = version_compare_frame(app, std::move(*kept), window, 5000, 1.0);
        benchmark::DoNotOptimize(kept->diff.size());
    }
}
BENCHMARK(BM_CompareFrame1MB)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// Four notes of 200 KB in four panes (two by two) and the note menu open over them.
struct FourPanes {
    std::filesystem::path root = std::filesystem::temp_directory_path() / "tavrik-area-bench";
    Harness h{HarnessOptions{.screen_size = {1920, 1080}}};
    App app;
    CommandGui gui;
    FontFace face = default_ui_face();

    FourPanes() {
        std::filesystem::create_directories(root);
        app.vault_path = root;
        app.fs = std::make_shared<DiskFs>(root);
        app.settings.spell_check = false;
        std::mt19937 random(11);
        for (int n = 0; n < 4; ++n) {
            std::string text = "# Pane " + std::to_string(n) + "\n\n";
            while (text.size() < 200 * 1024) {
                text += kWords[random() % std::size(kWords)];
                text += random() % 14 == 0 ? "\n" : " ";
            }
            const std::string name = "p" + std::to_string(n) + ".md";
            (void)app.fs->write(name, text);
            open_document(app, root / name, true, {}, 0.0);
        }
        const GroupId first = app.groups.focused;
        const auto right = split_off_tab(app.groups, first, 1, app.notes[1].tab_id);
        split_off_tab(app.groups, first, 3, app.notes[2].tab_id);
        if (right) split_off_tab(app.groups, *right, 3, app.notes[3].tab_id);
        NoteMenuFacts facts;
        facts.has_selection = true;
        app.context_menu = ContextMenu{note_context_menu(facts), 600, 400, 0.0};
        for (int i = 0; i < 3; ++i) area_frame();  // parse and lay out once
    }
    ~FourPanes() { std::filesystem::remove_all(root); }
    EditorAreaLayout layout() {
        auto [panes, dividers] = group_rects(app.groups, ImRect(0, 40, 1920, 1080));
        return {ImRect(0, 40, 1920, 1080), 0, 40, std::move(panes), std::move(dividers), false, {}};
    }
    void area_frame() {
        const EditorAreaLayout l = layout();
        h.frame([&] {
            const KitContext kit{app.theme, face};
            show_editors(app, gui, kit, l, h.time());
            show_overlays(app, kit, nullptr, h.time());
        });
    }
    void editors_only_frame() {
        const EditorAreaLayout l = layout();
        h.frame([&] {
            for (const GroupRect& pane : l.panes) {
                const EditorGroup* g = find_group(app.groups, pane.group);
                const auto note = g && g->current ? note_index_of_tab(app, *g->current) : std::nullopt;
                if (!note) continue;
                const EditorParams p = note_editor_params(app, app.notes[*note], nullptr);
                benchmark::DoNotOptimize(editor_ui(app.notes[*note].editor, pane.rect, p));
            }
        });
    }
};

void BM_EditorAreaFourPanesWithMenu(benchmark::State& state) {
    FourPanes f;
    for (auto _ : state) f.area_frame();
    state.counters["menu_open"] = f.app.context_menu ? 1 : 0;
}
BENCHMARK(BM_EditorAreaFourPanesWithMenu)->Unit(benchmark::kMillisecond);

void BM_FourEditorsAlone(benchmark::State& state) {
    FourPanes f;
    for (auto _ : state) f.editors_only_frame();
}
BENCHMARK(BM_FourEditorsAlone)->Unit(benchmark::kMillisecond);

}  // namespace editor_area_bench
}  // namespace
}  // namespace tavrik
