#include "app/notes/documents/save_document.h"

#include <chrono>
#include <utility>
#include <vector>

#include "app/notes/documents/after_save.h"
#include "app/notes/documents/document_files.h"
#include "app/notes/documents/auto_properties.h"
#include "app/notes/documents/note_names.h"
#include "app/notes/documents/note_writes.h"
#include "app/notes/documents/rename_entry.h"
#include "app/process/record/app.h"
#include "core/dates/dates.h"
#include "app/process/vault/switch_vault.h"
#include "core/history/history_store.h"
#include "core/document/remote_edit.h"
#include "core/history/kept_undo.h"
#include "core/markdown/properties.h"
#include <nlohmann/json.hpp>
#include "core/vault/text_file.h"
#include "core/vault/note_path.h"
#include "core/vault/vault_scan.h"
#include "editor/input/table_hooks.h"
#include "editor/parse/parse_note.h"
#include "fs/vault_path.h"
#include "shared/utf8.h"

namespace tavrik {
namespace {

constexpr std::size_t kFrontMatterLines = 400;

// Sets the at-save properties in the note's front matter, outside the undo history; a block
// opened and never closed within the first 400 lines is left alone.
void set_automatic_properties(App& app, OpenNote& note) {
    if (note.editor.code_language) return;
    std::vector<std::pair<std::string, std::string>> values = automatic_values(app, 2);
    if (values.empty()) return;
    Document& doc = note.editor.doc;
    const Rope& rope = doc.rope();
    auto trimmed = [](std::string line) {
        const auto first = line.find_first_not_of(" \t\r\n");
        if (first == std::string::npos) return std::string();
        const auto last = line.find_last_not_of(" \t\r\n");
        return line.substr(first, last - first + 1);
    };
    std::string head;
    const std::size_t lines = std::min(rope.len_lines(), kFrontMatterLines);
    for (std::size_t i = 0; i < lines; ++i) {
        std::string line = rope.line(LineIdx{i});
        const std::string bare = trimmed(line);
        head += line;
        if (i == 0 && bare != "---") break;
        if (i > 0 && (bare == "---" || bare == "...")) break;
    }
    FrontMatter front = parse_properties(head);
    if (front.unclosed) return;
    // In a remote vault others may have typed above the front matter: the text then holds the
    // stamp below its first line, and a block made at the top would be a second one.
    if (app.fs && app.fs->as_remote() && lines > 0 && trimmed(rope.line(LineIdx{0})) != "---") {
        for (std::size_t i = 1; i < lines; ++i) {
            const std::string bare = trimmed(rope.line(LineIdx{i}));
            for (const auto& [name, value] : values)
                if (bare.starts_with(name + ":")) return;
        }
    }
    for (auto& [name, value] : values) set_property(front.properties, name, PropertyValue::text(value));
    const std::string block = format_properties(front.properties);
    // Only the bytes that differ change, so the user's own steps around them stay undoable.
    const std::string_view old_block = std::string_view(head).substr(
        std::min(front.span.start, head.size()), std::min(front.span.end, head.size()) - std::min(front.span.start, head.size()));
    std::size_t same_front = 0;
    while (same_front < old_block.size() && same_front < block.size() && old_block[same_front] == block[same_front])
        ++same_front;
    while (same_front > 0 && is_utf8_continuation(block[same_front])) --same_front;
    std::size_t same_back = 0;
    while (same_back < old_block.size() - same_front && same_back < block.size() - same_front &&
           old_block[old_block.size() - 1 - same_back] == block[block.size() - 1 - same_back])
        ++same_back;
    while (same_back > 0 && is_utf8_continuation(block[block.size() - same_back])) --same_back;
    if (same_front == old_block.size() && same_front == block.size()) return;
    const CharIdx from = rope.byte_to_char(ByteIdx{front.span.start + same_front});
    const CharIdx to = rope.byte_to_char(ByteIdx{front.span.end - same_back});
    // Not an undo step: Undo takes back the user's edits, and the next save writes the
    // properties again.
    (void)doc.apply_remote_edits(
        {RemoteEdit{from, to, block.substr(same_front, block.size() - same_front - same_back)}});
}

// A new note takes its file name from its leading heading.
void rename_to_title(App& app, OpenNote& note, std::string_view text, bool force, bool has_history) {
    const std::optional<FirstHeading> heading = first_heading(text);
    if (!heading) return;
    const std::size_t heading_line = heading->line;
    if (!force) {
        const Document& doc = note.editor.doc;
        const CharIdx caret = doc.primary_selection().head;
        if (doc.rope().char_to_line(caret).value == heading_line) return;
    }
    const std::string name = file_name_from_title(heading->text);
    if (name.empty() || !note.path.has_parent_path()) return;
    const std::filesystem::path old_path = note.path;
    if (old_path.filename() == std::filesystem::path(name + ".md")) {
        note.name_from_title = false;
        return;
    }
    std::filesystem::path target;
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (app.fs) {
            target = free_path_in(*app.fs, old_path.parent_path(), name);
        } else {
            target = old_path.parent_path() / (name + ".md");
            for (std::uint64_t n = 2; std::filesystem::exists(target); ++n)
                target = old_path.parent_path() / (name + " " + std::to_string(n) + ".md");
        }
        FsResult<void> moved = move_path(app, old_path, target);
        if (moved) break;
        if (moved.kind() != FsErrorKind::already_exists) return;
        target.clear();
    }
    if (target.empty()) return;
    const std::optional<std::string> old_inside = path_in_vault(app, old_path);
    const std::optional<std::string> new_inside = path_in_vault(app, target);
    if (has_history && old_inside && new_inside) {
        HistoryStore store = HistoryStore::open(app.fs, app.device_id);
        (void)store.record_move(*old_inside, *new_inside, unix_now());
    }
    note.title = file_stem_text(target);
    note.path = target;
    note.name_from_title = false;
    if (old_inside && new_inside) {
        rename_in_index(app.index, old_path, target);
        (void)app.search.rename_notes(old_path.string(), target.string());
        move_kept_undo(app, *old_inside, *new_inside);
        // Links to the note written before it was named follow it.
        (void)rewrite_links_to(app, old_path, repoint_through(old_path, target), repoint_through(target, old_path));
    }
    rescan_vault_and_workspace(app);
}

}  // namespace

std::optional<std::string> save_document(App& app, std::size_t index, bool force, double now) {
    if (index >= app.notes.size()) return std::nullopt;
    if (app.notes[index].read_only) return std::nullopt;
    const bool immediate = force || app.notes[index].name_from_title;
    if (immediate && app.writes_in_flight.contains(app.notes[index].path)) {
        const std::filesystem::path path = app.notes[index].path;
        if (!wait_for_note_writes(app, std::span(&path, 1), now)) {
            std::string message = "Couldn't save " + app.notes[index].title +
                                  ": an earlier save of it is still being written; try again in a moment";
            set_status(app, message, now);
            return message;
        }
    }
    OpenNote& note = app.notes[index];
    tidy_pending_table(note.editor);
    if (app.recorder) return std::nullopt;
    if (!note.unsaved()) return std::nullopt;
    if (auto flying = app.writes_in_flight.find(note.path);
        flying != app.writes_in_flight.end() && flying->second.second == note.edit_version())
        return std::nullopt;

    set_automatic_properties(app, note);
    const auto shared_text = std::make_shared<const std::string>(note.editor.doc.rope().to_string());
    const std::string& text = *shared_text;
    const std::optional<std::string> inside = path_in_vault(app, note.path);

    if (inside) {
        // The text's fingerprint and the file's JSON are made on the writer thread.
        if (std::optional<std::string> undo_file = undo_file_path(*inside); undo_file && app.persists)
            queue_kept_undo(app.fs, *inside,
                            [text = shared_text, steps = std::make_shared<const nlohmann::json>(
                                                     note.editor.doc.undo_to_json())] {
                                return kept_undo_json(*text, *steps);
                            });
    }
    const bool has_history = inside && !app.device_id.empty();
    std::optional<HistoryStore> store;
    if (has_history) store.emplace(HistoryStore::open(app.fs, app.device_id));

    // A background write keeps the file's first version itself, off the UI thread.
    const bool background = !immediate && app.writers;
    bool outside_kept = false;
    if (store && !app.writes_in_flight.contains(note.path)) {
        if (!background && store->list_versions(*inside).empty()) {
            if (FsResult<std::string> on_disk = read_text_anywhere(app, note.path))
                (void)store->save_version(*inside, *on_disk, unix_now(), true);
        }
        if (note.file_stamp && modified_time(app, note.path) != note.file_stamp) {
            if (FsResult<std::string> on_disk = read_text_anywhere(app, note.path); on_disk && *on_disk != text) {
                Result<bool> kept = store->save_version(*inside, *on_disk, unix_now(), true);
                outside_kept = kept && *kept;
            }
        }
    }

    const bool indexed = inside && is_note_path(note.path.native());
    const bool searched = indexed && !app.search.entries().empty();
    if (background) {
        const std::uint64_t serial = ++app.write_serial;
        app.writes_in_flight[note.path] = {serial, note.edit_version()};
        NoteWriteJob job;
        job.results = write_results_sender(app);
        job.path = note.path;
        job.text = shared_text;
        job.index_entry = indexed;
        job.search_entry = searched;
        if (inside) {
            job.fs = app.fs;
            job.vault_path = inside;
            if (has_history) job.history_device = app.device_id;
        }
        if (app.waker) job.repaint = [waker = app.waker] { waker->wake(); };
        job.serial = serial;
        queue_note_write(*app.writers, std::move(job));
    } else {
        FsResult<void> written = write_file(app, note.path, text);
        if (!written) {
            std::string message = "Couldn't save " + note.title + ": " + written.error();
            set_status(app, message, now);
            return message;
        }
        note.file_stamp = modified_time(app, note.path);
        note.saved_version = note.edit_version();
        if (store) (void)store->save_version(*inside, text, unix_now(), false);
    }

    const bool indexed_now = indexed && (immediate || !app.writers);
    const std::optional<std::string> old_title = indexed_now ? note_title(app.index, note.path) : std::nullopt;
    if (indexed) {
        // A background write brings the index entry back with its result.
        if (indexed_now) {
            const std::vector<std::string> old_tags = note_tags(app.index, note.path);
            // The editor's parse gives the tags when it is of this text.
            if (std::optional<std::vector<std::string>> tags = editor_parse_tags(text, note.editor))
                update_note_entry_tagged(app.index, note.path, text, std::move(*tags));
            else
                update_note_entry(app.index, note.path, text);
            if (note_tags(app.index, note.path) != old_tags) app.tags = tag_names_of(app.index);
        }
        // A background write brings the search entry back with its result too.
        if (searched && !background) app.search.update_note(note.path.string(), text, true);
    }
    const std::string title = note.title;
    const std::filesystem::path written_to = note.path;
    if (note.name_from_title) rename_to_title(app, note, text, force, has_history);
    if (outside_kept)
        set_status(app, "\u201c" + title + "\u201d was changed outside tavrik too: yours is saved, and the other is in its History",
                   now);
    if (indexed_now) waypoints_after_save(app, app.notes[index].path, old_title, now);
    if (!background) after_note_saved(app, written_to);
    return std::nullopt;
}

std::optional<FirstHeading> first_heading(std::string_view text) {
    std::size_t at = body_start(text);
    std::size_t line_number = 0;
    for (std::size_t pos = 0; pos < at && pos < text.size(); ++pos)
        if (text[pos] == '\n') ++line_number;
    for (int i = 0; i < 5 && at < text.size(); ++i) {
        const std::size_t end = text.find('\n', at);
        std::string_view line = text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.starts_with("# ")) return FirstHeading{line_number, std::string(line.substr(2))};
        if (end == std::string_view::npos) break;
        at = end + 1;
        ++line_number;
    }
    return std::nullopt;
}

}  // namespace tavrik
