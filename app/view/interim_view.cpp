#include "app/view/interim_view.h"

#include "app/documents/note_tabs.h"
#include "app/not_built/not_in_build.h"
#include "app/onboarding/onboarding.h"
#include "app/record/app.h"
#include "app/spelling/spell_follower.h"
#include "editor/code/code_highlighter.h"
#include "editor/frame/editor_ui.h"
#include "editor/layout/engine_formulas.h"
#include "core/vault/note_path.h"
#include "ui/gui/gui_context.h"
#include "ui/gui/region.h"
#include "ui/kit/kit_text.h"
#include "ui/paint/layers.h"
#include "ui/text/galley_paint.h"
#include "ui/widgets/list_rows.h"
#include "ui/widgets/markdown_view.h"

namespace tavrik {

void show_note(App& app, const std::filesystem::path& note, double now) {
    app.view.shown = note;
    app.view.error.reset();
    if (!app.fs || !app.vault_path) return;
    if (!vault::strip_root(note, *app.vault_path)) {
        app.view.error = "This note lies outside the vault";
        return;
    }
    // A permanent tab in the editor area; a file that can't be read says so on the status line.
    open_document(app, note, true, OpenOptions{}, now);
    if (!note_index_of_path(app, note)) app.view.error = "Couldn't open this note";
}

std::optional<std::filesystem::path> first_note(const App& app) {
    std::vector<const VaultTreeNode*> notes = note_nodes(app.tree.nodes);
    for (const VaultTreeNode* n : notes) {
        if (is_note_path(n->path.native())) return n->path;
    }
    return std::nullopt;
}

void draw_background(App& app, const ImRect& screen) {
    layer_painter(Layer::Background)->AddRectFilled(screen.Min, screen.Max, app.theme.bg.scaled(app.surface_alpha[0]).to_imgui());
}

namespace {

void refresh_rows(App& app) {
    InterimView& view = app.view;
    if (view.rows_generation == app.index_generation) return;
    view.rows.clear();
    view.rows_generation = app.index_generation;
    if (!app.vault_path) return;
    for (const VaultTreeNode* node : note_nodes(app.tree.nodes)) {
        if (!is_note_path(node->path.native())) continue;
        std::string label = node->name;
        std::optional<std::filesystem::path> folder = vault::strip_root(node->path.parent_path(), *app.vault_path);
        if (folder && !folder->empty()) label = vault::lossy_utf8(folder->generic_string()) + "/" + label;
        view.rows.push_back({std::move(label), node->path});
    }
}

}  // namespace

void draw_note_list(App& app, const ImRect& area) {
    layer_painter(Layer::Background)->AddRectFilled(area.Min, area.Max, app.theme.chrome.to_imgui());
    refresh_rows(app);
    KitContext kit{app.theme, app.face};
    std::optional<std::filesystem::path> clicked;
    child_region(area, make_id("interim-notes"), RegionOptions{.scroll_y = true}, [&] {
        if (!app.vault_path) {
            ImGui::TextUnformatted("No vault is open");
            return;
        }
        // Only the rows in view are laid out, however many notes the vault holds.
        ImGuiListClipper clipper;
        clipper.Begin(static_cast<int>(app.view.rows.size()));
        while (clipper.Step()) {
            for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i) {
                const InterimRow& r = app.view.rows[static_cast<std::size_t>(i)];
                ImGui::PushID(i);
                ListRow row{.kit = kit, .label = r.label, .selected = app.view.shown == r.path};
                if (menu_row(row).first.clicked) clicked = r.path;
                ImGui::PopID();
            }
        }
    });
    if (clicked) show_note(app, *clicked, gui().time());
}

void draw_note_view(App& app, const ImRect& area) {
    const double now = gui().time();
    std::optional<std::size_t> index = app.view.shown ? note_index_of_path(app, *app.view.shown) : std::nullopt;
    if (app.view.error || !index) {
        const ImRect inner(area.Min + ImVec2(28, 20), area.Max - ImVec2(20, 8));
        child_region(inner, make_id("interim-note"), RegionOptions{}, [&] {
            if (app.view.error) ImGui::TextUnformatted(app.view.error->c_str());
        });
        if (!app.view.error) show_empty_greeting(app, area, now);
        return;
    }
    OpenNote& note = app.notes[*index];
    EditorParams params;
    params.theme = &app.theme;
    params.fonts = gui().fonts;
    params.note_list = &app.tree.nodes;
    params.vault_index = &app.index;
    if (app.vault_path) params.vault_root = *app.vault_path;
    params.note_folder = note.path.parent_path();
    params.read_only = note.read_only;
    params.speller = spell_checker_for_editors(app);
    if (app.highlighter) {
        app.highlighter->take_highlight_results();
        params.highlighter = app.highlighter.get();
    }
    if (app.settings.draw_math) {
        if (!app.formula_engine) app.formula_engine = std::make_shared<FormulaEngine>();
        params.formulas = &app.formula_engine->sizes;
        params.diagram_pictures = &app.formula_engine->pictures;
        params.diagrams = &app.formula_engine->renderers;
    }
    EditorResponse response = editor_ui(note.editor, area, params);

    if (response.link) {
        if (response.link->kind == FollowLink::Kind::Vault) {
            open_sidebar_item(app, response.link->target, now);
            if (app.current_note && *app.current_note < app.notes.size()) app.view.shown = app.notes[*app.current_note].path;
        } else {
            note_not_in_build("opening web links");
            set_status(app, "Web links open in a later build", now);
        }
    }
}

void draw_status_bar(App& app, const ImRect& area, double now) {
    layer_painter(Layer::Background)->AddRectFilled(area.Min, area.Max, app.theme.chrome.to_imgui());
    std::optional<std::string_view> text = shown_status(app.status, now);
    if (!text) return;
    GalleyPtr galley = layout_plain_text(*text, app.theme.text_muted, 12.0f, area.GetWidth() - 24.0f);
    paint_galley(ImGui::GetWindowDrawList(), ImVec2(area.Min.x + 12.0f, area.Min.y + 6.0f), galley,
                 app.theme.text_muted);
    // Repaint once the message has had its time, so it goes away.
    gui().request_repaint_after(kStatusShownFor - (now - app.status.set_at));
}

}  // namespace tavrik
