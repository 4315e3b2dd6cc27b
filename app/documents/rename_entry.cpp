#include "app/documents/rename_entry.h"

#include <algorithm>
#include <chrono>

#include "app/documents/document_files.h"
#include "app/documents/note_names.h"
#include "app/documents/note_writes.h"
#include "app/record/app.h"
#include "core/dates/dates.h"
#include "core/history/history_store.h"
#include "core/history/kept_undo.h"
#include "core/markdown/links.h"
#include "core/vault/index_queries.h"
#include "core/vault/link_target.h"
#include "core/vault/note_path.h"
#include "core/vault/state_writer.h"
#include "core/vault/vault_tree.h"
#include "fs/vault_path.h"

namespace tavrik {
namespace {

OpenNote* tab_of(App& app, const std::filesystem::path& path) {
    for (OpenNote& note : app.notes) {
        if (note.path == path) return &note;
    }
    return nullptr;
}

std::string quoted_name(const std::filesystem::path& path) { return "\u201c" + file_stem_text(path) + "\u201d"; }

}  // namespace

Repoint repoint_through(std::filesystem::path from, std::filesystem::path to) {
    return [from = std::move(from), to = std::move(to)](const std::filesystem::path& path)
               -> std::optional<std::filesystem::path> {
        std::optional<std::filesystem::path> rest = vault::strip_root(path, from);
        if (!rest) return std::nullopt;
        return rest->empty() ? to : to / *rest;
    };
}

RewriteCounts rewrite_links_to(App& app, const std::filesystem::path& old_path, const Repoint& repoint) {
    RewriteCounts counts;
    const std::string key = link_key_of(old_path.string());
    if (key.empty()) return counts;
    std::vector<std::filesystem::path> candidates = link_candidates(app.index, key);
    for (const OpenNote& note : app.notes) candidates.push_back(note.path);
    std::sort(candidates.begin(), candidates.end());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());

    for (const std::filesystem::path& candidate : candidates) {
        const std::filesystem::path location = repoint(candidate).value_or(candidate);
        OpenNote* tab = tab_of(app, candidate);
        std::string text;
        if (tab) {
            text = tab->editor.doc.rope().to_string();
        } else {
            FsResult<std::string> read = read_text_anywhere(app, location);
            if (!read) continue;
            text = std::move(*read);
        }
        const std::filesystem::path folder = link_folder_of(app.links, candidate);
        std::vector<TextEdit> edits;
        for (const NoteLink& link : note_links(text)) {
            const std::string written = link.kind == LinkKind::Wiki ? link.target : percent_decode(link.target);
            const std::filesystem::path* resolved = resolve_link(app.links, folder, written);
            if (!resolved) continue;
            std::optional<std::filesystem::path> moved = repoint(*resolved);
            if (!moved) continue;
            std::optional<std::string> target = rewrite_link_target(link.target, *resolved, *moved, link.kind);
            if (!target || *target == link.target) continue;
            edits.push_back(TextEdit{link.start, link.end, std::move(*target)});
        }
        if (edits.empty()) continue;
        std::sort(edits.begin(), edits.end(), [](const TextEdit& a, const TextEdit& b) { return a.start < b.start; });
        if (tab) {
            if (tab->read_only) {
                counts.failed.push_back(tab->title);
                continue;
            }
            const std::size_t from = edits.front().start;
            const std::size_t to = edits.back().end;
            for (TextEdit& e : edits) {
                e.start -= from;
                e.end -= from;
            }
            const std::string span = apply_text_edits(std::string_view(text).substr(from, to - from), edits);
            const Rope& rope = tab->editor.doc.rope();
            const CharIdx start = rope.byte_to_char(ByteIdx{from});
            const CharIdx end = rope.byte_to_char(ByteIdx{to});
            if (!tab->editor.doc.replace_range(start, end, span)) {
                counts.failed.push_back(tab->title);
                continue;
            }
        } else {
            const std::string changed = apply_text_edits(text, edits);
            if (!write_file(app, location, changed)) {
                counts.failed.push_back(file_stem_text(location));
                continue;
            }
            if (vault_path_in(app, location)) update_note_entry(app.index, location, changed);
        }
        counts.links += edits.size();
        counts.notes += 1;
    }
    return counts;
}

void move_kept_undo(App& app, std::string_view old_note, std::string_view new_note) {
    if (!app.fs) return;
    std::optional<std::string> from = undo_file_path(old_note);
    std::optional<std::string> to = undo_file_path(new_note);
    if (!from || !to || *from == *to) return;
    // A kept-undo write of the old name still queued would land after the move.
    if (!wait_for_state_writes(std::chrono::steady_clock::now() + kNoteWriteWait)) return;
    if (app.fs->exists(*from)) (void)app.fs->rename(*from, *to);
}

FsResult<RewriteCounts> rename_entry(App& app, const std::filesystem::path& old_path,
                                     const std::filesystem::path& new_path, double now) {
    const Repoint repoint = repoint_through(old_path, new_path);
    std::vector<std::filesystem::path> writing;
    for (const auto& [path, flight] : app.writes_in_flight) {
        if (repoint(path)) writing.push_back(path);
    }
    if (!wait_for_note_writes(app, writing, now))
        return fs_other("a save of " + quoted_name(writing.front()) + " is still being written; try again in a moment");

    if (FsResult<void> moved = move_path(app, old_path, new_path); !moved) return std::move(moved).take_fs_error();

    const std::optional<std::string> old_inside = vault_path_in(app, old_path);
    const std::optional<std::string> new_inside = vault_path_in(app, new_path);
    // Notes the index knew at or under the old path, for their versions and kept undo.
    std::vector<std::filesystem::path> moved_notes;
    for (const auto& [path, id] : app.index.paths) {
        std::filesystem::path p(*path);
        if (repoint(p)) moved_notes.push_back(std::move(p));
    }
    if (old_inside && new_inside) {
        std::optional<HistoryStore> store;
        if (!app.device_id.empty()) store.emplace(HistoryStore::open(app.fs, app.device_id));
        for (const std::filesystem::path& note : moved_notes) {
            std::optional<std::string> from = vault_path_in(app, note);
            std::optional<std::string> to = vault_path_in(app, *repoint(note));
            if (!from || !to) continue;
            if (store) (void)store->record_move(*from, *to, unix_now());
            move_kept_undo(app, *from, *to);
        }
        rename_in_index(app.index, old_path, new_path);
        (void)app.search.rename_notes(old_path.string(), new_path.string());
    }

    RewriteCounts counts = rewrite_links_to(app, old_path, repoint);

    for (OpenNote& note : app.notes) {
        std::optional<std::filesystem::path> moved = repoint(note.path);
        if (!moved) continue;
        note.path = *moved;
        note.title = file_stem_text(*moved);
        note.name_from_title = false;
    }
    for (OpenBoard& board : app.boards) {
        if (std::optional<std::filesystem::path> moved = repoint(board.path)) board.path = *moved;
    }
    for (OpenDrawing& drawing : app.drawings) {
        if (std::optional<std::filesystem::path> moved = repoint(drawing.path)) drawing.path = *moved;
    }
    rescan_vault(app);
    if (!counts.failed.empty()) {
        std::string names;
        for (const std::string& name : counts.failed) names += (names.empty() ? "\u201c" : ", \u201c") + name + "\u201d";
        set_status(app, "Links in " + names + " couldn't be updated", now);
    }
    return counts;
}

}  // namespace tavrik
