#include "app/notes/documents/trash_ops.h"

#include <algorithm>
#include <chrono>

#include "app/notes/documents/board_saves.h"
#include "app/notes/documents/document_files.h"
#include "app/notes/documents/favourite_list.h"
#include "app/notes/documents/note_names.h"
#include "app/notes/documents/note_tabs.h"
#include "app/notes/documents/save_document.h"
#include "app/notes/documents/note_writes.h"
#include "app/plugins/plugin_lifecycle.h"
#include "app/desktop/recycle_bin.h"
#include "app/process/record/app.h"
#include "core/dates/dates.h"
#include "app/process/vault/rescan.h"
#include "app/process/vault/switch_vault.h"
#include "core/history/history_store.h"
#include "core/vault/hidden_paths.h"
#include "core/vault/manual_order.h"
#include "core/vault/note_path.h"
#include "core/vault/trash.h"
#include "core/vault/vault_tree.h"
#include "fs/vault_path.h"
#include "shared/quote.h"
#include "ui/kit/gui/gui_context.h"

namespace tavrik {
namespace {

bool at_or_under(const std::filesystem::path& path, const std::filesystem::path& item) {
    return vault::strip_root(path, item).has_value();
}

std::string last_part(std::string_view vault_path) {
    const auto slash = vault_path.rfind('/');
    return std::string(slash == std::string_view::npos ? vault_path : vault_path.substr(slash + 1));
}

// The manual order, the favourites and the hidden list forget the item and everything inside
// it; each file is written only when its list changed.
void forget_in_state_files(App& app, const std::filesystem::path& path) {
    if (!app.vault_path) return;
    VaultState& state = app.vault_state;
    const std::filesystem::path& root = *app.vault_path;
    if (forget_order_path(state.note_order, root, path)) write_order_file(state.note_order, app.fs);
    forget_favourites(app, path);
    const std::optional<std::string> inside = vault_path_of(root, path);
    if (!inside) return;
    const std::size_t before = state.hidden_paths.size();
    std::erase_if(state.hidden_paths, [&](const std::string& hidden) {
        return hidden == *inside || (hidden.size() > inside->size() && hidden.starts_with(*inside) &&
                                     hidden[inside->size()] == '/');
    });
    if (state.hidden_paths.size() == before) return;
    write_hidden_file(state.hidden_paths, app.fs);
    state.hidden_set = hidden_disk_paths(state.hidden_paths, root);
}

TrashOutcome failed(App& app, std::string message, double now) {
    set_status(app, std::move(message), now);
    return {};
}

}  // namespace

TrashOutcome delete_to_trash(App& app, const std::filesystem::path& path, bool permanently, double now) {
    for (const OpenNote& note : app.notes) {
        if (note.path == path && note.read_only) return failed(app, "This is only to read", now);
    }
    std::vector<std::filesystem::path> writing;
    for (const auto& [written, flight] : app.writes_in_flight) {
        if (at_or_under(written, path)) writing.push_back(written);
    }
    if (!wait_for_note_writes(app, writing, now))
        return failed(app, "Couldn't delete it: a save of " + curly_quoted(file_stem_text(writing.front())) +
                               " is still being written; try again in a moment",
                      now);
    if (!permanently) {
        // Nothing is deleted while an open note inside could not be saved: its edits would be lost.
        for (std::size_t i = 0; i < app.notes.size(); ++i) {
            if (!at_or_under(app.notes[i].path, path) || !app.notes[i].unsaved()) continue;
            if (save_document(app, i, true, now))
                return failed(app, "Couldn't delete it: " + curly_quoted(app.notes[i].title) + " couldn't be saved", now);
        }
        for (std::size_t i = 0; i < app.boards.size(); ++i) {
            if (at_or_under(app.boards[i].path, path) && save_board(app, i, now))
                return failed(app, "Couldn't delete it: " + curly_quoted(file_stem_text(app.boards[i].path)) +
                                       " couldn't be saved",
                              now);
        }
        for (std::size_t i = 0; i < app.drawings.size(); ++i) {
            if (at_or_under(app.drawings[i].path, path) && save_drawing(app, i, now))
                return failed(app, "Couldn't delete it: " + curly_quoted(file_stem_text(app.drawings[i].path)) +
                                       " couldn't be saved",
                              now);
        }
    }

    TrashOutcome outcome;
    const std::optional<std::string> inside = path_in_vault(app, path);
    if (!inside) {
        if (!app.recycle_bin) app.recycle_bin = system_recycle_bin();
        Result<void> trashed = app.recycle_bin->trash(path);
        if (!trashed) return failed(app, "Couldn't move to Trash: " + trashed.error(), now);
        outcome.kind = TrashOutcome::Kind::Removed;
        return outcome;
    }
    if (!permanently) {
        FsResult<TrashItem> item = move_to_trash(*app.fs, *inside, unix_now());
        if (!item) return failed(app, "Couldn't delete it: " + item.error(), now);
        outcome.kind = TrashOutcome::Kind::Trashed;
        outcome.trash_name = item->name;
        emit_event(app, app_events::NoteDeleted{*inside});
    } else {
        if (FsResult<void> removed = app.fs->remove(*inside); !removed)
            return failed(app, "Couldn't delete it: " + removed.error(), now);
        if (!app.device_id.empty())
            (void)HistoryStore::open(app.fs, app.device_id).record_trash(*inside, unix_now());
        outcome.kind = TrashOutcome::Kind::Removed;
    }

    for (std::size_t i = app.notes.size(); i-- > 0;) {
        if (at_or_under(app.notes[i].path, path)) drop_note_tab(app, i);
    }
    std::vector<TabId> closing;
    for (const OpenBoard& board : app.boards)
        if (at_or_under(board.path, path)) closing.push_back(board.tab_id);
    for (const OpenDrawing& drawing : app.drawings)
        if (at_or_under(drawing.path, path)) closing.push_back(drawing.tab_id);
    for (TabId tab : closing) close_tab(app, tab, now);
    forget_in_state_files(app, path);
    refresh_current_note(app);
    rescan_vault(app);
    save_workspace(app);
    return outcome;
}

void trash_many(App& app, std::span<const std::filesystem::path> paths, double now) {
    std::vector<std::string> names;
    for (const std::filesystem::path& path : paths) {
        TrashOutcome outcome = delete_to_trash(app, path, false, now);
        if (outcome.kind == TrashOutcome::Kind::Trashed) names.push_back(std::move(outcome.trash_name));
    }
    if (names.empty()) return;
    Notice notice =
        Notice::info("Moved " + std::to_string(names.size()) + " items to Recently deleted").with_put_back("Undo", std::move(names));
    post_notice(app.notices.sender, std::move(notice));
}

void notice_moved_to_trash(App& app, const std::filesystem::path& path, double now) {
    TrashOutcome outcome = delete_to_trash(app, path, false, now);
    const std::string name = curly_quoted(path.has_filename() ? path.filename().string() : path.string());
    if (outcome.kind == TrashOutcome::Kind::Removed) {
        set_status(app, "Moved " + name + " to Trash", now);
    } else if (outcome.kind == TrashOutcome::Kind::Trashed) {
        Notice notice = Notice::info("Moved " + name + " to Recently deleted").with_put_back("Undo", {std::move(outcome.trash_name)});
        post_notice(app.notices.sender, std::move(notice));
    }
}

void delete_permanently(App& app, std::span<const std::string> trash_names, double now) {
    if (!app.fs) return;
    const std::uint64_t time = unix_now();
    std::size_t count = 0;
    for (const TrashItem& item : list_trash(*app.fs)) {
        if (std::find(trash_names.begin(), trash_names.end(), item.name) == trash_names.end()) continue;
        if (FsResult<void> removed = delete_from_trash(*app.fs, item.name); !removed) {
            set_status(app, "Couldn't delete " + curly_quoted(last_part(item.origin)) + ": " + removed.error(), now);
            continue;
        }
        if (!app.device_id.empty()) (void)HistoryStore::open(app.fs, app.device_id).record_trash(item.origin, time);
        ++count;
    }
    if (count == 1) set_status(app, "Deleted permanently", now);
    else if (count > 1) set_status(app, "Deleted " + std::to_string(count) + " items permanently", now);
}

std::vector<std::string> put_back_from_trash(App& app, std::span<const std::string> trash_names, double now) {
    std::vector<std::string> restored;
    if (!app.fs) return restored;
    for (const TrashItem& item : list_trash(*app.fs)) {
        if (std::find(trash_names.begin(), trash_names.end(), item.name) == trash_names.end()) continue;
        FsResult<std::string> back = restore_from_trash(*app.fs, item);
        if (!back) {
            set_status(app, "Couldn't put back " + curly_quoted(last_part(item.origin)) + ": " + back.error(), now);
            continue;
        }
        restored.push_back(std::move(*back));
    }
    if (restored.empty()) return restored;
    // Read again at once: the tree holds the items before it is asked to show them.
    rescan_vault(app, std::nullopt, std::nullopt, now);
    app.sidebar_shown = true;
    for (const std::string& back : restored) {
        const std::filesystem::path path = disk_path_of(app.fs->root(), back);
        app.sidebar_reveals.push_back(path);
        if (is_note_path(back)) emit_event(app, app_events::NoteCreated{back});
    }
    if (GuiContext* g = gui_if_any()) g->request_repaint();
    if (restored.size() == 1) set_status(app, "Put back " + curly_quoted(last_part(restored.front())), now);
    else set_status(app, "Put back " + std::to_string(restored.size()) + " items", now);
    return restored;
}

}  // namespace tavrik
