#include "app/notes/documents/reload_changed.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "app/notes/documents/board_loads.h"
#include "app/notes/documents/document_files.h"
#include "app/notes/documents/note_tabs.h"
#include "app/notes/documents/outside_merge.h"
#include "app/notes/documents/rename_entry.h"
#include "app/notes/documents/save_document.h"
#include "app/process/vault/tag_names.h"
#include "app/plugins/plugin_lifecycle.h"
#include "app/process/record/app.h"
#include "app/process/vault/switch_vault.h"
#include "app/process/jobs/named_thread.h"
#include "core/board/canvas_read.h"
#include "core/dates/dates.h"
#include "core/excalidraw/drawing_library.h"
#include "core/history/history_store.h"
#include "core/markdown/property_lines.h"
#include "editor/embeds/embed_cache.h"
#include "core/vault/text_file.h"
#include "core/vault/vault_index.h"
#include "fs/vault_path.h"
#include "remote/remote_vault.h"
#include "shared/utf8.h"
#include "ui/kit/theme/color_words.h"

namespace tavrik {
namespace {

std::string changed_message(const std::string& name) { return "“" + name + "” changed on disk, and was read again"; }

// Nothing at the path any more (not a file that can't be looked at for now).
bool file_gone(const App& app, const std::filesystem::path& path) {
    if (std::optional<std::string> inside = path_in_vault(app, path)) {
        FsResult<FsMeta> meta = app.fs->metadata(*inside);
        return !meta && meta.kind() == FsErrorKind::not_found;
    }
    std::error_code ec;
    return std::filesystem::symlink_status(path, ec).type() == std::filesystem::file_type::not_found;
}

std::string gone_message(const std::string& name) {
    return "“" + name + "” is no longer on disk: another program moved or deleted it. Its text stays in the tab, and "
           "saving writes it there again";
}

// An open file last seen at `known` and now without a stamp: when nothing is at its path, the
// person is told once, and again only after it came back. The tab is left as it is.
void tell_if_gone(App& app, const std::filesystem::path& path, const std::optional<FileStamp>& known,
                  const std::optional<FileStamp>& stamp, bool& told, const std::string& name, double now) {
    if (stamp) told = false;
    if (stamp || !known || told || !file_gone(app, path)) return;
    told = true;
    set_status(app, gone_message(name), now);
}

bool open_in_a_tab(const App& app, const std::filesystem::path& path) {
    const auto at = [&](const auto& list) {
        return std::any_of(list.begin(), list.end(), [&](const auto& record) { return record.path == path; });
    };
    return note_index_of_path(app, path) || at(app.boards) || at(app.drawings);
}

// Where another program moved a file the tab last read or wrote with that stamp and those bytes:
// the one candidate at another place, open in no tab, with both (a move keeps them). None when
// no candidate has them, or two (copies: neither is surely it).
std::optional<std::filesystem::path> moved_file(const App& app, const std::filesystem::path& from,
                                                const FileStamp& stamp, const Blake3Digest& digest,
                                                const std::vector<std::filesystem::path>& candidates) {
    std::optional<std::filesystem::path> found;
    for (const std::filesystem::path& candidate : candidates) {
        if (candidate == from || open_in_a_tab(app, candidate)) continue;
        // What the candidates came from may be older than the disk.
        if (modified_time(app, candidate) != stamp) continue;
        const FsResult<std::string> text = read_text_anywhere(app, candidate);
        if (!text || blake3(*text) != digest) continue;
        if (found) return std::nullopt;
        found = candidate;
    }
    return found;
}

// The notes the index knows with the stamp.
std::vector<std::filesystem::path> notes_stamped(const App& app, const FileStamp& stamp) {
    std::vector<std::filesystem::path> found;
    for (const auto& [key, id] : app.index.paths) {
        const auto entry = app.index.entries.find(id);
        if (entry != app.index.entries.end() && entry->second.stamp == stamp) found.emplace_back(*key);
    }
    return found;
}

// The boards, or the drawings, of the vault's tree.
void files_of_kind(const std::vector<VaultTreeNode>& nodes, bool drawing, std::vector<std::filesystem::path>& found) {
    for (const VaultTreeNode& node : nodes) {
        if (node.children) {
            files_of_kind(*node.children, drawing, found);
        } else if (!node.unreadable &&
                   (drawing ? is_drawing_path(node.path) : is_board_path(node.path.generic_string()))) {
            found.push_back(node.path);
        }
    }
}

// Who moved a file from under its tab.
enum class MovedBy : std::uint8_t { another_program, server };

void tell_moved(App& app, const std::string& name, const std::filesystem::path& to, MovedBy by, double now) {
    const std::optional<std::string> inside = path_in_vault(app, to);
    const std::string place = inside ? *inside : lossy_utf8(to.string());
    const char* who = by == MovedBy::server ? " on the server" : " by another program";
    set_status(app, "“" + name + "” was moved to " + place + who + ", and its tab went with it", now);
}

// When the file went with its folder (renamed or moved, the old one gone from the tree), the tree
// shows that folder open or closed as it showed it before.
void follow_folder_in_tree(App& app, const std::filesystem::path& from, const std::filesystem::path& to) {
    const std::filesystem::path old_folder = from.parent_path();
    const std::filesystem::path new_folder = to.parent_path();
    if (old_folder == new_folder || find_tree_node(app.tree.nodes, old_folder)) return;
    const VaultTreeNode* now = find_tree_node(app.tree.nodes, new_folder);
    if (now && now->children) app.sidebar_moves.emplace_back(old_folder, new_folder);
}

// The tab takes the file's new place, and what named the old one follows: its History and kept
// undo, the index and search entries, the recent notes, the session, and plugins hear of it.
void follow_moved_file(App& app, OpenNote& note, const std::filesystem::path& to, double now,
                       MovedBy by = MovedBy::another_program) {
    const std::filesystem::path from = std::exchange(note.path, to);
    note.title = file_stem_text(to);
    note.gone_told = false;
    note.gone_looked_up.reset();
    const std::optional<std::string> old_inside = path_in_vault(app, from);
    const std::optional<std::string> new_inside = path_in_vault(app, to);
    if (old_inside && new_inside) {
        if (!app.recorder && !app.device_id.empty())
            (void)HistoryStore::open(app.fs, app.device_id).record_move(*old_inside, *new_inside, unix_now());
        move_kept_undo(app, *old_inside, *new_inside);
    }
    // The old place holds no note now; search finds the tab's text, unsaved or not, at the new one.
    const TagNamesBefore before = tag_names_before(app.index, note_tags(app.index, from));
    if (remove_note_entry(app.index, from.native())) patch_tag_names(app.tags, app.index, before, {});
    (void)app.search.rename_notes(from.string(), to.string());
    if (auto times = app.changed_event_times.extract(from)) {
        times.key() = to;
        app.changed_event_times.insert(std::move(times));
    }
    std::replace(app.recent_notes.begin(), app.recent_notes.end(), from, to);
    emit_event(app, app_events::NoteRenamed{from.string(), to.string()});
    follow_folder_in_tree(app, from, to);
    save_workspace(app);
    tell_moved(app, note.title, to, by, now);
}

// A board or drawing keeps no History, undo, index or search entry, and is in no recent list:
// its tab and the session follow.
void follow_moved_file(App& app, OpenBoard& record, const std::filesystem::path& to, double now,
                       MovedBy by = MovedBy::another_program) {
    follow_folder_in_tree(app, std::exchange(record.path, to), to);
    record.gone_told = false;
    record.gone_looked_up.reset();
    save_workspace(app);
    tell_moved(app, file_stem_text(to), to, by, now);
}

// Where moving `from` to `to` (vault paths) put the file at `path`: the same place under a moved
// folder. None when the move didn't take it.
std::optional<std::filesystem::path> moved_along(const App& app, const std::filesystem::path& path,
                                                 const std::string& from, const std::string& to) {
    const std::optional<std::string> inside = path_in_vault(app, path);
    if (!inside) return std::nullopt;
    if (*inside == from) return vault_abs_path(app, to);
    if (inside->size() > from.size() && inside->starts_with(from) && (*inside)[from.size()] == '/')
        return vault_abs_path(app, to + inside->substr(from.size()));
    return std::nullopt;
}

// A tab whose file went from its path follows it once `candidates` (made at `seen`, the count of
// what they come from) show where it went; they are looked through again only after it moved on.
template <typename Record, typename Candidates>
bool follow_if_moved_among(App& app, Record& record, std::uint64_t seen, const Candidates& candidates, double now) {
    if (!record.file_stamp || record.gone_looked_up == seen || !file_gone(app, record.path)) return false;
    record.gone_looked_up = seen;
    if (!record.file_digest || !path_in_vault(app, record.path)) return false;
    const std::optional<std::filesystem::path> to =
        moved_file(app, record.path, *record.file_stamp, *record.file_digest, candidates());
    if (!to) return false;
    follow_moved_file(app, record, *to, now);
    return true;
}

// A note is looked for in the index, once per index generation.
bool follow_if_moved(App& app, OpenNote& note, double now) {
    return follow_if_moved_among(
        app, note, app.index.generation, [&] { return notes_stamped(app, *note.file_stamp); }, now);
}

// A board or drawing is looked for among the files of its kind in the tree, once per tree change.
bool follow_if_moved(App& app, OpenBoard& record, bool drawing, double now) {
    return follow_if_moved_among(app, record, app.tree.changes, [&] {
        std::vector<std::filesystem::path> found;
        files_of_kind(app.tree.nodes, drawing, found);
        return found;
    }, now);
}

// True when the note took the new text.
bool reload_note(App& app, OpenNote& note, std::optional<FileStamp> stamp) {
    // Grown past what tavrik edits: only its head is read, and the tab never writes that back.
    const bool too_large = stamp && stamp->size > kNoteSizeLimit;
    FsResult<std::string> text =
        too_large ? read_text_head(app, note.path, kLargeNoteShownBytes) : read_text_anywhere(app, note.path);
    if (!text) return false;  // the old stamp stays, so the next check tries again
    if (too_large) note.read_only = true;
    note.file_stamp = stamp;
    note.file_digest = too_large ? std::nullopt : std::optional(blake3(*text));
    note.byte_order_mark = take_byte_order_mark(*text);
    Document& doc = note.editor.doc;
    const std::string shown = doc.rope().to_string();
    if (shown == *text) {
        note.disk_text = too_large ? nullptr : std::make_shared<const std::string>(std::move(*text));
        return false;
    }
    const CharIdx head = doc.primary_selection().head;
    if (!doc.replace_range(CharIdx(0), doc.len_chars(), *text)) return false;
    // A remote vault's tab joins its page from the text it read last: this one is no edit of its own.
    if (note.live_base) note.live_base = *text;
    // Only the head of a note too large is read: it is no version of the note.
    if (!too_large) keep_outside_text(app, note, shown, *text);
    note.disk_text = too_large ? nullptr : std::make_shared<const std::string>(*text);
    const CharIdx at = std::min(head, doc.len_chars());
    doc.set_selection(Selection{at, at});
    note.saved_version = note.edit_version();
    note.seen_version = note.edit_version();
    note.color.reset();
    note.title_property.reset();
    if (note.editor.code_language) return true;
    if (std::optional<std::string> color = property_value(*text, "color")) note.color = color_from_name_or_hex(*color);
    note.title_property = property_value(*text, "title");
    return true;
}

// A remote vault's open note whose file another program changed: the vault takes the change
// in and merges it with what was typed here and by others since, and the tab gets it as others'
// edits. Read again whole, the file would take theirs back out. True when it was such a note.
bool take_in_live_note(App& app, OpenNote& note, const FileStamp& stamp) {
    RemoteVaultOps* remote = app.fs ? app.fs->as_remote() : nullptr;
    if (!remote || !note.live_path || note.read_only || !remote->take_in_file(*note.live_path)) return false;
    note.file_stamp = stamp;
    if (FsResult<std::string> text = read_text_anywhere(app, note.path)) note.file_digest = blake3(*text);
    return true;
}

// What the tab does with the file read again: an unreadable one keeps what is shown, read-only;
// a replaced one is saved as it now is and named among the boards read again.
template <typename Record>
void took_reload(App& app, Record& record, BoardEditor::Reload reload, const Blake3Digest& digest,
                 std::vector<std::string>& reloaded, double now) {
    if (reload == BoardEditor::Reload::Unreadable) {
        set_status(app, "Couldn't read the changed " + file_stem_text(record.path) + ", so it stays as shown, read-only", now);
        return;
    }
    record.file_digest = digest;
    if (reload != BoardEditor::Reload::Replaced) return;
    if (const std::size_t lost = record.editor->losses(); lost > 0) post_read_only_board(app, record.path, lost, now);
    record.saved_revision = record.editor->revision();
    record.seen_revision = record.saved_revision;
    forget_picture(*app.images, record.path.string());  // its preview shows the new content
    reloaded.push_back(file_stem_text(record.path));
}

// The worker's part: the file read, its digest taken and the board made from it. The text is
// kept only when it makes no board, for the tab to say so as a reload in the frame would.
void read_board_again(const std::shared_ptr<Fs>& fs, const std::optional<std::string>& inside,
                      const std::filesystem::path& path, BoardReloadJob& job) {
    FsResult<std::string> text = inside ? read_text(*fs, *inside) : read_text_file(path);
    std::optional<std::string> kept;
    std::optional<Board> board;
    Blake3Digest digest{};
    if (text) {
        digest = blake3(*text);
        if (Result<Board> read = read_canvas(*text)) board = std::move(*read);
        else kept = std::move(*text);
    }
    std::lock_guard hold(job.lock);
    job.read = static_cast<bool>(text);
    job.text = std::move(kept);
    job.board = std::move(board);
    job.digest = digest;
    job.done = true;
}

// A board too large to read in a frame is read again on a worker; false, with nothing started,
// when no thread could start.
bool start_board_reload(App& app, OpenBoard& record, std::optional<FileStamp> before) {
    auto job = std::make_shared<BoardReloadJob>();
    job->before = before;
    const std::optional<std::string> inside = path_in_vault(app, record.path);
    if (!start_named_thread("board reload", [fs = app.fs, inside, path = record.path, job, waker = app.waker] {
            read_board_again(fs, inside, path, *job);
            if (waker) waker->wake();
        }))
        return false;
    record.reloading = std::move(job);
    return true;
}

// Boards read again by a worker go into their tabs. One edited meanwhile keeps its edits and its
// old stamp, as a board with unsaved changes never takes the file's.
void take_board_reloads(App& app, std::vector<std::string>& reloaded, double now) {
    for (OpenBoard& record : app.boards) {
        const std::shared_ptr<BoardReloadJob> job = take_if_done(record.reloading);
        if (!job) continue;
        if (!record.editor || record.changed()) {
            record.file_stamp = job->before;
            continue;
        }
        // The new stamp stays even when the file can't be read: that content isn't tried again.
        if (!job->read) continue;
        const BoardEditor::Reload reload =
            job->board ? record.editor->replace_board(std::move(*job->board)) : record.editor->reload(job->text.value_or(""));
        took_reload(app, record, reload, job->digest, reloaded, now);
    }
}

template <typename Record>
void reload_boards(App& app, std::vector<Record>& list, std::vector<std::string>& reloaded, double now) {
    for (Record& record : list) {
        // A board still loading is looked at once it is in, and one being read again once that is.
        if (!record.editor || record.loading || record.reloading) continue;
        std::optional<FileStamp> stamp = modified_time(app, record.path);
        if (!stamp && follow_if_moved(app, record, std::is_same_v<Record, OpenDrawing>, now))
            stamp = modified_time(app, record.path);
        if (stamp) record.gone_looked_up.reset();
        tell_if_gone(app, record.path, record.file_stamp, stamp, record.gone_told, file_stem_text(record.path), now);
        if (!stamp || record.file_stamp == stamp || record.changed()) continue;
        // The new stamp stays even when the file can't be read: that content isn't tried again.
        const std::optional<FileStamp> before = std::exchange(record.file_stamp, stamp);
        if constexpr (!std::is_same_v<Record, OpenDrawing>) {
            if (stamp->size > kBoardReadInFrame && start_board_reload(app, record, before)) continue;
        }
        FsResult<std::string> text = read_text_anywhere(app, record.path);
        if (!text) continue;
        took_reload(app, record, record.editor->reload(*text), blake3(*text), reloaded, now);
    }
}

}  // namespace

void follow_remote_moves(App& app, double now) {
    RemoteVaultOps* remote = app.fs ? app.fs->as_remote() : nullptr;
    if (!remote) return;
    for (const auto& [from, to] : remote->take_moves()) {
        const std::optional<std::filesystem::path> from_path = vault_abs_path(app, from);
        const std::optional<std::filesystem::path> to_path = vault_abs_path(app, to);
        bool carried = false;  // a tab went with a moved folder
        const auto follow = [&](auto& record) {
            const std::optional<std::filesystem::path> at = moved_along(app, record.path, from, to);
            if (!at) return;
            carried = carried || *at != to_path;
            follow_moved_file(app, record, *at, now, MovedBy::server);
        };
        for (OpenNote& note : app.notes) follow(note);
        for (OpenBoard& board : app.boards) follow(board);
        for (OpenDrawing& drawing : app.drawings) follow(drawing);
        // The tree still shows the old folder until a scan: it shows the new one open or closed
        // as the old one was.
        if (carried && from_path && to_path) app.sidebar_moves.emplace_back(*from_path, *to_path);
    }
}

bool note_file_gone(App& app, OpenNote& note, double now) {
    follow_remote_moves(app, now);
    if (!note.file_stamp || app.writes_in_flight.contains(note.path) || modified_time(app, note.path)) return false;
    if (follow_if_moved(app, note, now)) return false;
    if (!file_gone(app, note.path)) return false;
    tell_if_gone(app, note.path, note.file_stamp, std::nullopt, note.gone_told, note.title, now);
    return true;
}

bool board_file_gone(App& app, OpenBoard& record, bool drawing, double now) {
    follow_remote_moves(app, now);
    if (!record.file_stamp || modified_time(app, record.path)) return false;
    if (follow_if_moved(app, record, drawing, now)) return false;
    if (!file_gone(app, record.path)) return false;
    tell_if_gone(app, record.path, record.file_stamp, std::nullopt, record.gone_told, file_stem_text(record.path), now);
    return true;
}

void reload_changed_documents(App& app, bool force, double now) {
    if (app.fs && !app.fs->is_on_disk()) return;
    std::vector<std::string> taken;
    take_board_reloads(app, taken, now);
    for (const std::string& name : taken) set_status(app, changed_message(name), now);
    if (!force && now - app.last_disk_check < kDiskCheckEvery) return;
    app.last_disk_check = now;

    std::vector<std::pair<std::filesystem::path, std::string>> notes;
    std::vector<std::filesystem::path> merged;
    for (OpenNote& note : app.notes) {
        if (app.writes_in_flight.contains(note.path)) continue;
        std::optional<FileStamp> stamp = modified_time(app, note.path);
        if (!stamp && follow_if_moved(app, note, now)) stamp = modified_time(app, note.path);
        if (stamp) note.gone_looked_up.reset();
        tell_if_gone(app, note.path, note.file_stamp, stamp, note.gone_told, note.title, now);
        if (!stamp || note.file_stamp == stamp) continue;
        if (take_in_live_note(app, note, *stamp)) continue;
        if (note.unsaved()) {
            if (merge_outside_change(app, note, *stamp, now) == OutsideMerge::merged) merged.push_back(note.path);
            continue;
        }
        if (reload_note(app, note, stamp)) notes.emplace_back(note.path, note.title);
    }
    // The merge is written at once, so the other program next finds both.
    for (const std::filesystem::path& path : merged) {
        const std::optional<std::size_t> at = note_index_of_path(app, path);
        if (!at) continue;
        const std::string title = app.notes[*at].title;
        if (save_note_tab(app, *at, false, now)) set_status(app, changed_message(title), now);
    }
    std::vector<std::string> files;
    reload_boards(app, app.boards, files, now);
    reload_boards(app, app.drawings, files, now);
    for (const std::string& name : files) set_status(app, changed_message(name), now);
    for (const auto& [path, title] : notes) {
        std::optional<FileStamp> stamp = modified_time(app, path);
        // The index leaves a note too large to edit out, as the scan does.
        if (app.embeds && path_in_vault(app, path)) invalidate_embeds(*app.embeds, path);
        if (path_in_vault(app, path) && stamp && stamp->size <= kNoteSizeLimit) {
            FsResult<std::string> text = read_text_anywhere(app, path);
            update_note_entry(app.index, path, text ? *text : std::string());
        }
        set_status(app, changed_message(title), now);
    }
}

}  // namespace tavrik
