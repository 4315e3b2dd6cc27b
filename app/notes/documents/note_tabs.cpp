#include "app/notes/documents/note_tabs.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "app/notes/documents/board_loads.h"
#include "app/notes/documents/board_saves.h"
#include "app/notes/documents/document_files.h"
#include "app/notes/documents/save_document.h"
#include "app/process/vault/tag_names.h"
#include "app/plugins/plugin_lifecycle.h"
#include "app/process/record/app.h"
#include "app/desktop/shell.h"
#include "app/process/vault/switch_vault.h"
#include "app/process/vault/vault_notice.h"
#include "core/document/undo_json.h"
#include "core/excalidraw/drawing_file.h"
#include "core/history/kept_undo.h"
#include "core/markdown/file_kinds.h"
#include "core/markdown/properties.h"
#include "core/markdown/property_lines.h"
#include "core/vault/note_path.h"
#include "core/vault/text_file.h"
#include "core/vault/vault_index.h"
#include "fs/vault_path.h"
#include "plugin/manifest/file_kind.h"
#include "shared/utf8.h"
#include "ui/kit/theme/color_words.h"
#include "remote/remote_vault.h"

namespace tavrik {
namespace {

bool is_markdown(const std::filesystem::path& path) { return is_note_path(path.generic_string()); }

// Plugins hear of a vault note once per tab it gets, not when an open tab is shown again.
void tell_note_opened(App& app, const std::filesystem::path& path) {
    if (is_markdown(path) && path_in_vault(app, path)) emit_event(app, app_events::NoteOpened{lossy_utf8(path.string())});
}
// ... and of its closing.
void tell_note_closed(App& app, const std::filesystem::path& path) {
    if (is_markdown(path) && path_in_vault(app, path)) emit_event(app, app_events::NoteClosed{lossy_utf8(path.string())});
}

std::string tab_title(const std::filesystem::path& path) {
    if (is_markdown(path)) return file_stem_text(path);
    if (path.has_filename()) return path_component_text(path.filename());
    return lossy_utf8(path.string());
}

void read_looks(OpenNote& note, std::string_view text) {
    note.color.reset();
    note.title_property.reset();
    if (!is_markdown(note.path)) return;
    if (std::optional<std::string> color = property_value(text, "color")) note.color = color_from_name_or_hex(*color);
    note.title_property = property_value(text, "title");
}

// The group that shows the tab becomes focused and shows it.
void show_in_group(App& app, TabId tab) {
    if (!group_of_tab(app.groups, tab)) insert_after_current(app.groups, tab);
    if (std::optional<GroupId> holder = group_of_tab(app.groups, tab)) {
        find_group(app.groups, *holder)->current = tab;
        app.groups.focused = *holder;
    }
}

// A note inside the vault goes first in the recent notes, and the folders above it open in the
// file tree.
void remember_and_reveal(App& app, const std::filesystem::path& path) {
    if (!app.vault_path || !vault_path_of(*app.vault_path, path)) return;
    std::erase(app.recent_notes, path);
    app.recent_notes.insert(app.recent_notes.begin(), path);
    if (app.recent_notes.size() > kRecentNotesKept) app.recent_notes.resize(kRecentNotesKept);
    for (std::filesystem::path folder = path.parent_path(); folder != *app.vault_path && folder.has_relative_path();
         folder = folder.parent_path()) {
        std::optional<std::string> inside = vault_path_of(*app.vault_path, folder);
        if (!inside) break;
        app.sidebar_collapsed.erase(*inside);
        app.sidebar_opens.insert(folder);
    }
}

void couldnt_open(App& app, const std::string& name, const std::string& error, double now) {
    set_status(app, "Couldn't open " + name + ": " + error, now);
}

// An entry the tree lists but never reads (a pipe, a device, a link out of the vault or to
// nothing) opens nothing: the status line says why.
bool told_unreadable(App& app, const std::filesystem::path& path, double now) {
    const std::vector<std::filesystem::path>& unreadable = app.tree.unreadable;
    if (std::find(unreadable.begin(), unreadable.end(), path) == unreadable.end()) return false;
    const std::string name = path_component_text(path.has_filename() ? path.filename() : path);
    set_status(app,
               "“" + name + "” can't be opened: it's a pipe, a device, or a link that leads out of the vault or to "
                            "nothing, so tavrik lists it but never reads it",
               now);
    return true;
}

template <typename Record>
void open_board_like(App& app, std::vector<Record>& list, const std::filesystem::path& path, bool drawing,
                     double now) {
    for (const Record& open : list) {
        if (open.path == path) {
            place_tab(app, open.tab_id, now);
            return;
        }
    }
    std::optional<FileStamp> stamp = modified_time(app, path);
    // A drawing too large to hold is refused before it is read.
    if (drawing && stamp && stamp->size > kDrawingFileLimit) {
        post_warning(app, "This drawing is too large to open", drawing_too_large_text(file_stem_text(path), stamp->size) + ".",
                     now);
        return;
    }
    // A large board is read and parsed by a worker, its tab showing "Loading…" meanwhile.
    if (!drawing && stamp && stamp->size > kBoardReadInFrame) {
        Record record;
        record.file_stamp = stamp;
        record.path = path;
        record.tab_id = app.next_tab_id++;
        const TabId tab = record.tab_id;
        list.push_back(std::move(record));
        start_board_load(app, list.back());
        insert_after_current(app.groups, tab);
        place_tab(app, tab, now);
        save_workspace(app);
        return;
    }
    FsResult<std::string> text = read_text_anywhere(app, path);
    if (!text) {
        couldnt_open(app, file_stem_text(path), text.error(), now);
        return;
    }
    if (drawing && text->size() > kDrawingFileLimit) {
        post_warning(app, "This drawing is too large to open", drawing_too_large_text(file_stem_text(path), text->size()) + ".",
                     now);
        return;
    }
    const TabId tab = app.next_tab_id;
    Result<std::unique_ptr<BoardEditor>> editor =
        drawing ? app.board_files->open_drawing(*text, drawing_canvas_id(tab))
                : app.board_files->open_board(*text, board_canvas_id(tab));
    if (!editor) {
        couldnt_open(app, file_stem_text(path), editor.error(), now);
        return;
    }
    ++app.next_tab_id;
    Record record;
    record.file_stamp = stamp;
    record.file_digest = blake3(*text);
    record.path = path;
    record.editor = std::move(*editor);
    record.tab_id = tab;
    record.saved_revision = record.editor->revision();
    record.seen_revision = record.saved_revision;
    if (const std::size_t lost = record.editor->losses(); lost > 0) post_read_only_board(app, path, lost, now);
    list.push_back(std::move(record));
    insert_after_current(app.groups, tab);
    place_tab(app, tab, now);
    save_workspace(app);
    if (drawing) emit_event(app, app_events::DrawingOpened{lossy_utf8(path.string())});
}

void reopen_note(App& app, std::size_t i, bool permanent, const OpenOptions& options, double now) {
    if (permanent) app.notes[i].preview = false;
    if (options.read_only && !app.notes[i].read_only) {
        const bool saved = !save_document(app, i, true, now);
        if (saved && !app.notes[i].unsaved()) app.notes[i].read_only = true;
    }
    if (options.language && app.notes[i].editor.code_language) set_code_language(app.notes[i].editor, options.language);
    switch_note_tab(app, i, now);
}

void open_note(App& app, const std::filesystem::path& path, bool permanent, const OpenOptions& options, double now) {
    std::optional<FileStamp> stamp = modified_time(app, path);
    // A note too large to edit is shown read-only as plain text, and only its head is read,
    // so the window never waits on the whole file.
    const bool too_large = stamp && stamp->size > kNoteSizeLimit;
    FsResult<std::string> text = too_large ? read_text_head(app, path, kLargeNoteShownBytes) : read_text_anywhere(app, path);
    if (!text) {
        couldnt_open(app, lossy_utf8(path.string()), text.error(), now);
        return;
    }
    if (too_large) {
        post_warning(app, "This note opens read-only",
                     tab_title(path) + " is " + std::to_string(stamp->size / (1024 * 1024)) +
                         " MB, more than the " + std::to_string(kNoteSizeLimit / (1024 * 1024)) +
                         " MB tavrik edits, so it's shown as plain text and only its first " +
                         std::to_string(kLargeNoteShownBytes / (1024 * 1024)) + " MB.",
                     now);
    }
    const std::optional<Blake3Digest> digest = too_large ? std::nullopt : std::optional(blake3(*text));
    const bool byte_order_mark = take_byte_order_mark(*text);
    const bool markdown = is_markdown(path) && !too_large;
    const TabId tab = app.next_tab_id++;
    Document doc(*text);
    if (markdown) {
        if (std::optional<std::string> inside = path_in_vault(app, path)) {
            std::optional<std::string> damaged;
            if (std::optional<nlohmann::json> kept = read_kept_undo(*app.fs, *inside, *text, &damaged)) restore_undo(doc, *kept);
            if (damaged)
                post_warning(app, "This note's undo history was damaged",
                             "tavrik starts it afresh; the old file is kept as " + *damaged + ".", now);
        }
        const std::size_t body = body_start(*text);
        if (body > 0) {
            const CharIdx at(utf8_char_count(std::string_view(*text).substr(0, body)));
            doc.set_selection(Selection{at, at});
        }
    }
    OpenNote note;
    note.editor = new_note_editor(std::move(doc), note_editor_id(tab));
    if (too_large) set_code_language(note.editor, "txt");
    else if (!markdown) set_code_language(note.editor, options.language ? options.language : file_kind_of(path));
    note.file_stamp = stamp;
    note.file_digest = digest;
    if (digest) note.disk_text = std::make_shared<const std::string>(*text);
    note.path = path;
    note.byte_order_mark = byte_order_mark;
    note.title = tab_title(path);
    read_looks(note, *text);
    note.tab_id = tab;
    note.seen_version = note.edit_version();
    note.saved_version = note.edit_version();
    note.preview = !permanent;
    // A remote vault's notes only read for a reader of the vault.
    RemoteVaultOps* remote = app.fs ? app.fs->as_remote() : nullptr;
    const std::optional<std::string> inside = remote ? vault_path_of(app.fs->root(), path) : std::nullopt;
    note.role_read_only = !options.read_only && !too_large && inside && !remote->can_write(*inside);
    note.read_only = options.read_only || too_large || note.role_read_only;
    if (inside && !too_large) note.live_base = *text;

    EditorGroup& target = focused_group(app.groups);
    if (!permanent) {
        for (std::size_t i = 0; i < app.notes.size(); ++i) {
            OpenNote& old = app.notes[i];
            if (!old.preview || std::find(target.tabs.begin(), target.tabs.end(), old.tab_id) == target.tabs.end())
                continue;
            // A preview whose edits could not be written is kept: the new note gets a tab of
            // its own instead of taking the place of unsaved work.
            if (save_document(app, i, true, now) || app.notes[i].unsaved()) break;
            const TabId gone = old.tab_id;
            const std::filesystem::path replaced = old.path;
            for (EditorGroup& g : app.groups.groups) {
                std::replace(g.tabs.begin(), g.tabs.end(), gone, tab);
                if (g.current == gone) g.current = tab;
            }
            app.changed_event_times.erase(old.path);
            app.notes[i] = std::move(note);
            if (app.current_note == i) app.current_note.reset();
            switch_note_tab(app, i, now);
            save_workspace(app);
            tell_note_closed(app, replaced);
            tell_note_opened(app, path);
            return;
        }
    }
    insert_after_current(app.groups, tab);
    app.notes.push_back(std::move(note));
    switch_note_tab(app, app.notes.size() - 1, now);
    save_workspace(app);
    tell_note_opened(app, path);
}

}  // namespace

// A save would drop what reading left out, so such a board is never changed or saved.
void post_read_only_board(App& app, const std::filesystem::path& path, std::size_t lost, double now) {
    const std::string count = std::to_string(lost) + (lost == 1 ? " entry or value" : " entries or values");
    post_warning(app, "This board opens read-only",
                 file_stem_text(path) + " holds " + count + " tavrik can't read. Saving would lose " +
                     (lost == 1 ? "it" : "them") + ", so the board is shown read-only.",
                 now);
}

std::optional<std::size_t> note_index_of_tab(const App& app, TabId tab) {
    for (std::size_t i = 0; i < app.notes.size(); ++i) {
        if (app.notes[i].tab_id == tab) return i;
    }
    return std::nullopt;
}

std::optional<std::size_t> note_index_of_path(const App& app, const std::filesystem::path& path) {
    for (std::size_t i = 0; i < app.notes.size(); ++i) {
        if (app.notes[i].path == path) return i;
    }
    return std::nullopt;
}

void refresh_current_note(App& app) {
    const EditorGroup& g = focused_group(app.groups);
    app.current_note = g.current ? note_index_of_tab(app, *g.current) : std::nullopt;
}

void open_document(App& app, const std::filesystem::path& path, bool permanent, const OpenOptions& options,
                   double now) {
    if (told_unreadable(app, path, now)) return;
    if (is_board_path(path.generic_string())) return open_board_like(app, app.boards, path, false, now);
    if (is_drawing_path(path)) return open_board_like(app, app.drawings, path, true, now);
    if (std::optional<std::size_t> i = note_index_of_path(app, path)) return reopen_note(app, *i, permanent, options, now);
    open_note(app, path, permanent, options, now);
}

void switch_note_tab(App& app, std::size_t index, double now) {
    if (index >= app.notes.size()) return;
    if (app.current_note && *app.current_note != index) (void)save_document(app, *app.current_note, true, now);
    show_in_group(app, app.notes[index].tab_id);
    app.current_note = index;
    app.focus_editor_request = true;
    remember_and_reveal(app, app.notes[index].path);
}

void place_tab(App& app, TabId tab, double now) {
    if (std::optional<std::size_t> i = note_index_of_tab(app, tab)) return switch_note_tab(app, *i, now);
    const auto has = [tab](const auto& list) {
        return std::any_of(list.begin(), list.end(), [tab](const auto& d) { return d.tab_id == tab; });
    };
    if (!has(app.boards) && !has(app.drawings) && !has(app.plugin_view_tabs)) return;
    if (app.current_note) (void)save_document(app, *app.current_note, true, now);
    show_in_group(app, tab);
    refresh_current_note(app);
    app.focus_editor_request = true;
}

void close_note_tab(App& app, std::size_t index, double now) {
    if (index >= app.notes.size()) return;
    if (std::optional<std::string> failed = save_document(app, index, true, now)) {
        app.pending_dialog = dialog_kind::CouldntSaveNote{*failed, app.notes[index].tab_id};
        return;
    }
    const OpenNote& note = app.notes[index];
    if (!note.read_only || note.shown_only) {
        app.closed_tabs.push_back(note.path);
        if (app.closed_tabs.size() > kClosedTabsKept)
            app.closed_tabs.erase(app.closed_tabs.begin(),
                                  app.closed_tabs.end() - static_cast<std::ptrdiff_t>(kClosedTabsKept));
    }
    const std::filesystem::path path = note.path;
    drop_note_tab(app, index);
    tell_note_closed(app, path);
}

void drop_note_tab(App& app, std::size_t index) {
    if (index >= app.notes.size()) return;
    remove_tab_from_groups(app.groups, app.notes[index].tab_id);
    const std::filesystem::path path = app.notes[index].path;
    const bool unsaved = app.notes[index].unsaved();
    if (RemoteVaultOps* remote = app.fs ? app.fs->as_remote() : nullptr) {
        if (const std::optional<std::string>& live = app.notes[index].live_path) remote->page_closed(*live);
    }
    app.notes.erase(app.notes.begin() + static_cast<std::ptrdiff_t>(index));
    app.changed_event_times.erase(path);
    // Search and the index took the unsaved text while it showed; thrown away, what the disk
    // holds counts again (else a replace in all notes offered changes to words that aren't there).
    if (unsaved && path_in_vault(app, path)) {
        if (const std::optional<std::string> kept = read_note_text(app, path)) {
            const std::vector<std::string> old_tags = note_tags(app.index, path);
            const TagNamesBefore before = tag_names_before(app.index, old_tags);
            update_note_entry(app.index, path, *kept);
            if (note_tags(app.index, path) != old_tags) patch_tag_names(app.tags, app.index, before, note_tags(app.index, path));
            if (app.search.find(path.string())) app.search.update_note(path.string(), *kept, true);
        }
    }
    refresh_current_note(app);
    app.focus_editor_request = true;
    save_workspace(app);
}

void close_tab(App& app, TabId tab, double now) {
    if (std::optional<std::size_t> i = note_index_of_tab(app, tab)) return close_note_tab(app, *i, now);
    const auto close_in = [&](auto& list, auto save) {
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (list[i].tab_id != tab) continue;
            if (save(app, i, now)) return true;  // the save failed: the tab stays
            remove_tab_from_groups(app.groups, tab);
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            refresh_current_note(app);
            save_workspace(app);
            return true;
        }
        return false;
    };
    if (close_in(app.boards, save_board)) return;
    if (close_in(app.drawings, save_drawing)) return;
    const auto no_save = [](App&, std::size_t, double) { return std::optional<std::string>(); };
    close_in(app.plugin_view_tabs, no_save);
}

void open_vault_file(App& app, const std::filesystem::path& path, double now) {
    if (told_unreadable(app, path, now)) return;
    if (is_markdown(path) || is_board_path(path.generic_string()) || is_drawing_path(path)) return open_document(app, path, true, {}, now);
    const std::string name = path_component_text(path.has_filename() ? path.filename() : path);
    if (is_image_path(path.generic_string())) {
        app.lightbox = LightboxRequest{{path.generic_string()}, 0, std::nullopt, false};
        return;
    }
    if (!app.fs || !app.fs->is_on_disk()) {
        set_status(app, "“" + name + "” is inside this vault, so another app can't open it", now);
        return;
    }
    // A program, script or installer runs only after the user said yes to it.
    if (runs_as_program(path)) {
        app.pending_dialog = dialog_kind::OpenOutside{path.string(), true};
        return;
    }
    if (!app.shell) app.shell = system_shell();
    if (Result<void> opened = app.shell->open_file(path, false); !opened)
        set_status(app, "Couldn't open “" + name + "”: " + opened.error(), now);
}

std::optional<TabId> make_plugin_view_tab(App& app, std::string_view view_id, std::string_view saved_state) {
    const ViewKind* kind = find_view_kind(app.view_kinds, view_id);
    if (!kind || !kind->maker) return std::nullopt;
    std::shared_ptr<PluginView> view = kind->maker(saved_state);
    if (!view) return std::nullopt;
    const TabId tab = app.next_tab_id++;
    app.plugin_view_tabs.push_back({std::string(view_id), tab, std::move(view)});
    return tab;
}

void open_sidebar_item(App& app, std::string_view vault_path, double now) {
    std::optional<std::filesystem::path> path = vault_abs_path(app, vault_path);
    if (!path) return;
    if (is_folder(*app.fs, *path)) {
        if (std::optional<std::filesystem::path> note = find_folder_note(*app.fs, *path))
            open_document(app, *note, false, {}, now);
        return;
    }
    if (is_markdown(*path)) return open_document(app, *path, false, {}, now);
    open_vault_file(app, *path, now);
}

}  // namespace tavrik
