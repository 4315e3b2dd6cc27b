#include "app/area/editors/note_response.h"

#include <algorithm>

#include "app/area/editors/editor_params.h"
#include "app/area/editors/media_actions.h"
#include "app/area/editors/note_menu.h"
#include "app/area/editors/set_context_menu.h"
#include "app/commands/item_lists/place_entries.h"
#include "app/commands/runner/command_runner.h"
#include "app/notes/documents/document_files.h"
#include "app/notes/documents/link_titles.h"
#include "app/notes/documents/note_tabs.h"
#include "app/commands/menus/table_menu.h"
#include "app/notes/note_ops/follow_link.h"
#include "app/plugins/plugin_queries.h"
#include "app/process/record/app.h"
#include "editor/queries/note_queries.h"
#include "fs/vault_path.h"
#include "editor/table/table_model.h"
#include "spell/spell_service.h"
#include "ui/shell/commands/command_registry.h"
#include "ui/shell/commands/binding_edit.h"

namespace tavrik {
namespace {

void make_current(App& app, std::size_t note, double now) {
    if (app.current_note != note) switch_note_tab(app, note, now);
}

void open_file(App& app, const std::string& vault_path, double now) {
    if (std::optional<std::filesystem::path> path = vault_abs_path(app, vault_path)) open_vault_file(app, *path, now);
}

std::optional<TableSpot> caret_table(NoteEditor& editor) {
    bool reveal = false;
    TableContext ctx{editor.doc, editor.lists.table_ranges, editor.parse_current, editor.last_table_edit,
                     editor.pending_table, reveal};
    const std::optional<TableCaretInfo> info = table_caret_info(ctx);
    if (!info) return std::nullopt;
    return TableSpot{info->table_line, info->row, info->column, info->row_count, info->column_count,
                     static_cast<std::uint8_t>(info->alignment)};
}

}  // namespace

PlainData editor_menu_target(const App& app, const OpenNote& note) {
    std::vector<std::pair<std::string, PlainData>> fields;
    const Document& doc = note.editor.doc;
    if (!doc.selections().empty()) {
        const Selection& primary = doc.primary_selection();
        fields.emplace_back("line", static_cast<std::int64_t>(doc.rope().char_to_line(primary.head).value));
        fields.emplace_back("start", static_cast<std::int64_t>(primary.start().value));
        fields.emplace_back("end", static_cast<std::int64_t>(primary.end().value));
    }
    std::optional<std::string> inside = app.vault_path ? vault_path_of(*app.vault_path, note.path) : std::nullopt;
    fields.emplace_back("path", inside ? *inside : note.path.string());
    PlainData target = ValueMap{};
    extend_target_fields(target, std::move(fields));
    return target;
}

NoteMenuFacts note_menu_facts(App& app, std::size_t note, const std::optional<ContextWord>& misspelt) {
    OpenNote& open = app.notes[note];
    NoteEditor& editor = open.editor;
    NoteMenuFacts f;
    f.note = open.tab_id;
    if (misspelt && app.speller && app.settings.spell_check) {
        f.misspelt = MisspeltWord{misspelt->word, misspelt->start, misspelt->end,
                                  app.speller->spelling_suggestions(misspelt->word)};
    }
    if (!editor.doc.selections().empty()) {
        const Selection& primary = editor.doc.primary_selection();
        f.has_selection = !primary.is_empty();
        if (editor.parsed_lines) {
            const NoteParse parse{editor.doc.rope(), *editor.parsed_lines, editor.parse_current};
            if (std::optional<BareLink> link = bare_link_at(parse, primary.head))
                f.caret_address = std::make_pair(link->start, link->text);
        }
        f.caret_table = caret_table(editor);
    }
    f.shortcut = [bindings = app.settings.bindings, registry = commands::builtin_registry()](
                     commands::Command c) -> std::optional<std::string> {
        const std::optional<commands::KeyChord> chord =
            commands::effective_chord(bindings, registry, commands::command_id(c));
        if (!chord) return std::nullopt;
        return commands::shortcut_text(*chord);
    };
    return f;
}

void act_on_note_response(App& app, CommandGui& gui, std::size_t note, EditorResponse r, double now) {
    if (note >= app.notes.size()) return;
    const TabId tab = app.notes[note].tab_id;
    const auto still_open = [&] {  // an action may close or reorder the notes
        const std::optional<std::size_t> at = note_index_of_tab(app, tab);
        if (at) note = *at;
        return at.has_value();
    };

    // 1. A bare address just pasted: its title is asked for when the setting wants titles.
    if (std::optional<std::pair<CharIdx, std::string>> pasted = std::move(app.notes[note].editor.pending_link_title)) {
        app.notes[note].editor.pending_link_title.reset();
        if (app.settings.link_titles) offer_link_to_plugins(app, tab, pasted->first, std::move(pasted->second), false);
    }
    // 2. A link or a menu acts on this note: it becomes current first.
    if (r.link || r.context_menu.requested || r.table_menu) make_current(app, note, now);
    // 3. The link.
    if (r.link) {
        follow_link(app, r.link->kind == FollowLink::Kind::Web ? LinkTarget::Url(r.link->target)
                                                                  : LinkTarget::Note(r.link->target),
                    now);
        if (!still_open()) return;
    }
    // 4-6. Pictures to show large; each request replaces the one before.
    const std::optional<std::filesystem::path> folder = note_folder(app.notes[note].path);
    if (r.picture) app.lightbox = LightboxRequest{{r.picture->path}, 0, folder, false};
    if (r.gallery) {
        const std::size_t last = r.gallery->sources.empty() ? 0 : r.gallery->sources.size() - 1;
        app.lightbox = LightboxRequest{r.gallery->sources, std::min(r.gallery->start, last), std::nullopt, false};
    }
    if (r.drawn_blocks && r.drawn_blocks->start < r.drawn_blocks->blocks.size()) {
        app.lightbox = LightboxRequest{{}, r.drawn_blocks->start, folder, true, r.drawn_blocks->blocks};
    }
    // 7. The properties panel.
    if (r.open_properties) {
        make_current(app, note, now);
        app.shown_panel = "properties";
    }
    // 8. A file.
    if (r.file_to_open) open_file(app, r.file_to_open->path, now);
    // 9. Media: videos open outside; sounds play in the media player.
    if (r.media) {
        if (r.media->kind == MediaAction::Kind::OpenOutside) {
            open_file(app, r.media->path, now);
        } else {
            act_on_media(app, app.notes[note], *r.media);
        }
    }
    if (!still_open()) return;
    // 10. The right-click menu.
    if (r.context_menu.requested) {
        std::vector<MenuEntry> entries = note_context_menu(note_menu_facts(app, note, r.context_word));
        show_plugin_menu_items(app, "editor", editor_menu_target(app, app.notes[note]), entries);
        set_context_menu(app, std::move(entries), r.context_menu.x, r.context_menu.y, now);
    }
    // 11. The table menu: only the section of the handle that asked.
    if (r.table_menu) {
        const TableMenuRequest& t = *r.table_menu;
        const TableSpot spot{t.table_line,   t.row, t.column, t.row_count, t.column_count,
                             static_cast<std::uint8_t>(t.alignment.value_or(Alignment::None))};
        set_context_menu(app, table_context_menu(spot, !t.column_handle, t.column_handle), t.x, t.y, now);
    }
    // 12. Commands, in order.
    for (const std::string& id : r.commands) run_command_by_id(app, gui, id, now);
}

}  // namespace tavrik
