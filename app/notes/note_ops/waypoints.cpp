#include "app/notes/note_ops/waypoints.h"

#include "app/notes/documents/waypoint_lists.h"

#include "app/notes/documents/document_files.h"
#include "app/notes/documents/note_tabs.h"
#include "app/notes/note_ops/new_files.h"
#include "app/process/record/note_targets.h"
#include "app/process/record/app.h"
#include "core/markdown/waypoint_range.h"
#include "core/vault/index_queries.h"
#include "core/vault/link_lookup.h"
#include "core/vault/text_file.h"
#include "core/vault/vault_index.h"
#include "core/waypoints/waypoint.h"
#include "fs/vault_path.h"

namespace tavrik {
namespace {

std::string block_of(const std::string& list) {
    return std::string(waypoint_begin_line) + "\n" + list + std::string(waypoint_end_line);
}

bool waypoint_in_vault(const App& app, const std::filesystem::path& path) {
    return app.vault_path && vault_path_of(*app.vault_path, path).has_value();
}

}  // namespace

void add_waypoint(App& app, double now) {
    if (!app.vault_path || !app.current_note || *app.current_note >= app.notes.size()) {
        set_status_str(app, kOpenNoteFirst, now);
        return;
    }
    OpenNote& note = app.notes[*app.current_note];
    if (!waypoint_in_vault(app, note.path)) return;
    if (find_waypoint(note.editor.doc.rope().to_string())) {
        set_status_str(app, "This note has a waypoint already", now);
        return;
    }
    note.editor.doc.insert_block(block_of(waypoint_list_for(app, note.path)));
    app.focus_editor_request = true;
}

void make_waypoint_folder_note(App& app, const std::filesystem::path& folder, double now) {
    if (!app.vault_path || !app.fs) return;
    if (auto inside = vault_path_of(*app.vault_path, folder)) {
        app.sidebar_collapsed.erase(*inside);
        app.sidebar_opens.insert(folder);
    }
    const std::optional<std::filesystem::path> existing = find_folder_note(*app.fs, folder);
    const std::string name = folder.filename().string();
    if (!existing) {
        create_and_open(app, folder / (name + ".md"), "# " + name + "\n\n%% Waypoint %%\n", false, now);
        return;
    }
    open_document(app, *existing, true, {}, now);
    const auto index = note_index_of_path(app, *existing);
    if (!index) return;
    Document& doc = app.notes[*index].editor.doc;
    if (find_waypoint(doc.rope().to_string())) {
        set_status(app, quoted_name(app, *existing) + " has a waypoint already", now);
        return;
    }
    doc.set_selection(Selection::caret(doc.rope().len_chars()));
    doc.insert_block(block_of(waypoint_list_for(app, *existing)));
    app.focus_editor_request = true;
}

}  // namespace tavrik
