#include "app/area/editors/editor_params.h"

#include "app/plugins/plugin_table.h"

#include <cmath>

#include "app/area/onboarding.h"
#include "app/process/record/app.h"
#include "editor/embeds/embed_cache.h"
#include "editor/layout/engine_formulas.h"
#include "ui/kit/gui/gui_context.h"

namespace tavrik {

bool modal_open(const App& app) {
    return app.pending_dialog || !app.plugin_dialogs.empty() || app.board_export || app.version_compare ||
           app.lightbox || app.new_vault || app.settings_window_open || app.replace_all || app.own_picker ||
           app.context_menu;
}

bool keys_free(const App& app) {
    const bool tour_open = app.onboarding && app.onboarding->stage.tour;  // the hello screen and its tour
    return !modal_open(app) && !tour_open;
}

std::optional<std::uint8_t> indent_step(bool indent_spaces, float indent_width) {
    if (!indent_spaces) return std::nullopt;
    if (std::isnan(indent_width)) return std::uint8_t{1};
    const float rounded = std::round(indent_width);  // halves away from zero
    if (rounded <= 1.0f) return std::uint8_t{1};
    if (rounded >= 8.0f) return std::uint8_t{8};
    return static_cast<std::uint8_t>(rounded);
}

std::optional<std::filesystem::path> note_folder(const std::filesystem::path& note) {
    if (!note.has_filename()) return std::nullopt;  // ends in a separator or is a root
    std::filesystem::path parent = note.parent_path();
    if (parent.empty()) return std::nullopt;
    return parent;
}

EditorParams note_editor_params(App& app, const OpenNote& note, WordChecker* speller) {
    return file_editor_params(app, note.path, note.read_only, speller);
}

EditorParams file_editor_params(App& app, const std::filesystem::path& file, bool read_only, WordChecker* speller) {
    const Settings& s = app.settings;
    EditorParams p;
    p.theme = &app.theme;
    p.fonts = gui().fonts;
    p.note_list = &app.tree.nodes;
    p.vault_index = &app.index;
    p.link_lookup = &app.links;
    p.vault_fs = app.fs.get();
    if (!app.embeds) app.embeds = std::make_shared<EmbedCache>();
    p.embed_cache = app.embeds.get();
    if (app.media_card) p.media_playing = &*app.media_card;
    if (app.vault_path) p.vault_root = *app.vault_path;
    if (std::optional<std::filesystem::path> folder = note_folder(file)) p.note_folder = *folder;
    app.note_pictures.set_note(note_folder(file), app.vault_path);
    p.pictures = &app.note_pictures;
    if (app.highlighter) p.highlighter = app.highlighter.get();
    if (app.plugins) {
        p.app_math_macros = app.plugins->looks.math_macro_text;
        p.parse_options = &app.plugins->looks.parse_options;
    }
    if (speller && s.spell_check && !read_only) p.speller = speller;
    p.key_map = &s.bindings;
    p.font_size = s.font_size;
    p.line_width = s.line_width;
    p.rule_width = s.rule_width;
    p.scroll_speed = s.scroll_speed;
    const std::optional<std::uint8_t> indent = indent_step(s.indent_spaces, s.indent_width);
    p.indent_spaces = indent.has_value();
    if (indent) p.indent_width = *indent;
    p.live_preview = s.live_preview;
    p.properties_as_text = s.show_front_matter;
    p.minimap = s.minimap;
    p.caret_blink = s.caret_blink;
    if (!app.formula_engine) app.formula_engine = std::make_shared<FormulaEngine>(*app.diagrams);
    if (s.draw_math) p.formulas = &app.formula_engine->sizes;
    p.diagram_pictures = &app.formula_engine->pictures;
    p.diagrams = &app.formula_engine->renderers;
    p.keys_allowed = keys_free(app);
    p.read_only = read_only;
    return p;
}

}  // namespace tavrik
