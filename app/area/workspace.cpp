#include "app/area/workspace.h"

#include <algorithm>

#include "app/notes/documents/note_tabs.h"
#include "app/process/record/app_settings.h"
#include "app/process/record/app.h"
#include "app/area/saved_tab_groups.h"
#include "core/vault/vault_tree.h"
#include "editor/view/scroll_anchor.h"
#include "fs/vault_path.h"

namespace tavrik {
namespace {

bool inside_vault(const App& app, const std::filesystem::path& path) {
    return app.vault_path && vault_path_of(*app.vault_path, path).has_value();
}

template <typename List>
const auto* find_by_tab(const List& list, TabId tab) {
    auto it = std::find_if(list.begin(), list.end(), [tab](const auto& d) { return d.tab_id == tab; });
    return it == list.end() ? nullptr : &*it;
}

std::optional<TabId> tab_of_path(const App& app, const std::filesystem::path& path) {
    for (const OpenNote& n : app.notes)
        if (vault::same_components(n.path, path)) return n.tab_id;
    for (const OpenBoard& b : app.boards)
        if (vault::same_components(b.path, path)) return b.tab_id;
    for (const OpenDrawing& d : app.drawings)
        if (vault::same_components(d.path, path)) return d.tab_id;
    return std::nullopt;
}

// The saved caret and scroll position go back into the note's editor, both held within the
// text as it is now (the editor's own clamp holds the scroll).
void restore_scroll(App& app, const std::vector<NoteScroll>& scrolls, const std::filesystem::path& path) {
    auto saved = std::find_if(scrolls.begin(), scrolls.end(),
                              [&](const NoteScroll& s) { return vault::same_components(s.path, path); });
    if (saved == scrolls.end()) return;
    for (OpenNote& note : app.notes) {
        if (!vault::same_components(note.path, path)) continue;
        const std::uint64_t end = note.editor.doc.len_chars().value;
        note.editor.doc.set_selection(Selection{CharIdx(std::min(saved->caret.anchor, end)),
                                                CharIdx(std::min(saved->caret.head, end)), std::nullopt});
        note.editor.scroll_line = LineIdx(saved->line);
        note.editor.scroll_offset = saved->offset;
        clamp_scroll_line(note.editor);
        return;
    }
}

bool file_is_there(App& app, const std::filesystem::path& path) {
    std::optional<std::string> inside = vault_path_of(*app.vault_path, path);
    return inside && app.fs && app.fs->exists(*inside);
}

}  // namespace

std::optional<WorkspaceTab> workspace_tab(const App& app, TabId tab) {
    if (const OpenNote* note = find_by_tab(app.notes, tab)) {
        if (!inside_vault(app, note->path)) return std::nullopt;
        // A note opened read-only is the caller's choice for this run; one the file's opener
        // shows read-only comes back the same way.
        if (note->read_only && !note->shown_only) return std::nullopt;
        return WorkspaceTab{tab, session::TabEntry(note->path)};
    }
    if (const OpenBoard* board = find_by_tab(app.boards, tab)) {
        if (!inside_vault(app, board->path)) return std::nullopt;
        return WorkspaceTab{tab, session::TabEntry(board->path)};
    }
    if (const OpenDrawing* drawing = find_by_tab(app.drawings, tab)) {
        if (!inside_vault(app, drawing->path)) return std::nullopt;
        return WorkspaceTab{tab, session::TabEntry(drawing->path)};
    }
    // Views keep no state of their own in this build, so a plugin-view tab saves nothing.
    return std::nullopt;
}

std::optional<session::TabEntry> saved_tab(const App& app, TabId tab) {
    std::optional<WorkspaceTab> kept = workspace_tab(app, tab);
    if (!kept) return std::nullopt;
    return std::move(kept->entry);
}

std::vector<OutsideTab> outside_tabs_of(const App& app) {
    std::vector<OutsideTab> out;
    if (!app.vault_path) return out;
    const std::vector<GroupId> ids = group_ids_in_order(app.groups);
    for (std::size_t g = 0; g < ids.size(); ++g) {
        auto group = std::find_if(app.groups.groups.begin(), app.groups.groups.end(),
                                  [&](const EditorGroup& e) { return e.id == ids[g]; });
        if (group == app.groups.groups.end()) continue;
        for (std::size_t p = 0; p < group->tabs.size(); ++p) {
            const TabId tab = group->tabs[p];
            const bool current = group->current == tab;
            if (const OpenNote* note = find_by_tab(app.notes, tab)) {
                if (inside_vault(app, note->path) || (note->read_only && !note->shown_only)) continue;
                const Selection& at = note->editor.doc.primary_selection();
                out.push_back(OutsideTab{note->path, g, p, current, note->editor.scroll_line.value,
                                         note->editor.scroll_offset, at.anchor.value, at.head.value});
            } else if (const OpenBoard* board = find_by_tab(app.boards, tab)) {
                if (!inside_vault(app, board->path)) out.push_back(OutsideTab{board->path, g, p, current});
            } else if (const OpenDrawing* drawing = find_by_tab(app.drawings, tab)) {
                if (!inside_vault(app, drawing->path)) out.push_back(OutsideTab{drawing->path, g, p, current});
            }
        }
    }
    return out;
}

Workspace workspace_of(const App& app) {
    Workspace out;
    const std::vector<GroupId> ids = group_ids_in_order(app.groups);
    for (SavedTabGroup& group : saved_tab_groups(app, ids)) {
        out.groups.push_back(session::TabGroup{group.current, std::move(group.tabs)});
    }
    for (const PendingViewTab& kept : app.vault_state.pending_view_tabs) {
        if (kept.group >= out.groups.size()) continue;
        session::TabGroup& group = out.groups[kept.group];
        const std::size_t at = std::min(kept.position, group.entries.size());
        group.entries.insert(group.entries.begin() + static_cast<std::ptrdiff_t>(at),
                             session::TabEntry(session::ViewEntry{kept.view, kept.state}));
        if (group.current && *group.current >= at) {
            *group.current += 1;
        } else if (kept.active) {
            group.current = at;
        }
    }
    // Each saved note tab's scroll position, so the note opens where it was read.
    for (const OpenNote& note : app.notes) {
        if (!workspace_tab(app, note.tab_id) || !group_of_tab(app.groups, note.tab_id)) continue;
        const Selection& at = note.editor.doc.primary_selection();
        out.scrolls.push_back(NoteScroll{note.path, note.editor.scroll_line.value, note.editor.scroll_offset,
                                         NoteCaret{at.anchor.value, at.head.value}});
    }
    auto focus = std::find(ids.begin(), ids.end(), app.groups.focused);
    if (focus != ids.end()) out.focus = static_cast<std::size_t>(focus - ids.begin());
    std::string layout;
    write_layout(app.groups.root, ids, layout);
    out.layout = std::move(layout);
    return out;
}

void save_workspace(App& app) {
    if (!app.persists || app.vault_state.restoring) return;
    if (app.vault_path) app.outside_tabs = outside_tabs_of(app);
    if (app.vault_path && app.fs) write_workspace_file(app.fs, workspace_of(app));
    save_app_session(app);
}

void restore_workspace(App& app, const Workspace& workspace, double now) {
    app.vault_state.pending_view_tabs.clear();
    app.vault_state.restoring = true;
    std::vector<std::vector<TabId>> tabs(workspace.groups.size());
    std::vector<std::optional<TabId>> current(workspace.groups.size());
    std::vector<std::size_t> lost_at(workspace.groups.size(), 0);  // tabs back before the current one
    for (std::size_t g = 0; g < workspace.groups.size(); ++g) {
        const session::TabGroup& saved = workspace.groups[g];
        const std::optional<std::size_t> active = session::chosen_tab(saved);
        for (std::size_t p = 0; p < saved.entries.size(); ++p) {
            std::optional<TabId> tab;
            if (const auto* path = std::get_if<std::filesystem::path>(&saved.entries[p])) {
                if (!app.vault_path || !file_is_there(app, *path)) continue;
                const bool was_open = tab_of_path(app, *path).has_value();
                open_document(app, *path, true, {}, now);
                tab = tab_of_path(app, *path);
                if (tab && !was_open) restore_scroll(app, workspace.scrolls, *path);
            } else {
                const auto& view = std::get<session::ViewEntry>(saved.entries[p]);
                tab = make_plugin_view_tab(app, view.id, view.state);
                if (!tab) {
                    app.vault_state.pending_view_tabs.push_back({view.id, view.state, g, p, active == p});
                    continue;
                }
            }
            if (!tab || tab_in_use(tabs, *tab)) continue;
            if (active && p < *active) lost_at[g] = tabs[g].size() + 1;
            tabs[g].push_back(*tab);
            if (active == p) current[g] = tab;
        }
    }
    // The session's files from outside the vault come back where they stood while they exist;
    // one that is gone is left out.
    if (app.outside_tabs_to_restore) {
        const std::vector<OutsideTab> outside = std::move(*app.outside_tabs_to_restore);
        app.outside_tabs_to_restore.reset();
        for (const OutsideTab& t : outside) {
            std::error_code ec;
            if (t.group >= tabs.size() || inside_vault(app, t.path) || !std::filesystem::is_regular_file(t.path, ec))
                continue;
            const bool was_open = tab_of_path(app, t.path).has_value();
            open_document(app, t.path, true, {}, now);
            const std::optional<TabId> tab = tab_of_path(app, t.path);
            if (!tab || tab_in_use(tabs, *tab)) continue;
            if (!was_open)
                restore_scroll(app, {NoteScroll{t.path, t.line, t.offset, NoteCaret{t.anchor, t.head}}}, t.path);
            std::vector<TabId>& group = tabs[t.group];
            const std::size_t at = std::min(t.position, group.size());
            group.insert(group.begin() + static_cast<std::ptrdiff_t>(at), *tab);
            if (at < lost_at[t.group]) ++lost_at[t.group];
            if (t.current) current[t.group] = tab;
        }
    }
    // A group whose current tab didn't come back shows the tab that stood before it, or its
    // first: a group with tabs never shows a blank pane.
    for (std::size_t g = 0; g < tabs.size(); ++g) {
        if (current[g] || tabs[g].empty()) continue;
        const std::size_t before = std::min(lost_at[g], tabs[g].size());
        current[g] = tabs[g][before == 0 ? 0 : before - 1];
    }
    std::optional<std::string_view> layout;
    if (workspace.layout) layout = *workspace.layout;
    app.groups = restore_tab_groups(layout, tabs, current, workspace.focus);
    // A group whose saved current tab did not come back has none.
    for (EditorGroup& group : app.groups.groups) {
        if (group.id < current.size() && !current[group.id]) group.current.reset();
    }
    app.vault_state.restoring = false;
    app.current_note.reset();
    const EditorGroup& focused = focused_group(app.groups);
    if (focused.current) {
        for (std::size_t i = 0; i < app.notes.size(); ++i) {
            if (app.notes[i].tab_id == *focused.current) {
                switch_note_tab(app, i, now);
                break;
            }
        }
    }
    save_workspace(app);
}

void restore_or_write_workspace(App& app, double now) {
    std::optional<Workspace> saved = app.fs ? read_workspace_file(*app.fs) : std::nullopt;
    if (!saved || app.preview_mode) {
        save_workspace(app);
        return;
    }
    restore_workspace(app, *saved, now);
}

}  // namespace tavrik
